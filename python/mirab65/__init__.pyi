# Type stubs of the mirab65 package, for editors' completion and type checkers.
import os
from collections.abc import Mapping
from typing import Optional, Union

import pandas as pd

__version__: str
_Path = Union[str, os.PathLike]

class Alternative:
    """One alternative's results, as the CSV exports of --export have them."""
    area: str
    yralt: str
    title: str
    scenario: str
    trip_ends: pd.DataFrame
    households: pd.DataFrame
    school_trips: pd.DataFrame
    zero_auto: pd.DataFrame
    statistics: dict
    balance_factors: pd.Series
    purposes: pd.DataFrame
    origin_balance_factors: dict
    school_errors: pd.DataFrame
    @property
    def name(self) -> str: ...

class Run:
    """What a run left: exit status, console, findings, stop message, the alternatives' results."""
    exit_status: int
    console: Optional[str]
    findings: pd.DataFrame
    stop: Optional[list[str]]
    alternatives: dict[str, Alternative]
    messages: Optional[str]

class RunStopped(Exception):
    """A run that stopped, or completed with warnings under strict=True; `run` holds what it left."""
    run: Run
    def __init__(self, run: Run) -> None: ...

class Inputs:
    """The input files of a region's run control file, as tables."""
    directory: str
    control: str
    tables: Mapping[str, Union[pd.DataFrame, dict[str, pd.DataFrame]]]
    unread: list[tuple[str, int, str]]
    def __init__(self, directory: _Path, control: str = ...) -> None: ...
    def kind(self, name: str) -> str: ...
    def write(self, directory: _Path) -> None: ...

def run(directory: _Path, control: str = ..., *, check: bool = ..., strict: bool = ..., export: Optional[_Path] = ...,
        zones: Optional[_Path] = ..., zone_field: Optional[str] = ..., baseline: Optional[_Path] = ...) -> Run: ...
def check(directory: _Path, control: str = ...) -> pd.DataFrame: ...
def read_inputs(directory: _Path, control: str = ...) -> Inputs: ...
def read_export(directory: _Path) -> Run: ...
