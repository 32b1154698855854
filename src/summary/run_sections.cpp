// The sections of the summary page without charts: the run and its alternatives, the input
// checker's findings, and the key figures of every alternative's statistics page.
#include <functional>

#include "summary/summary_parts.h"

namespace mirab65::summary {

namespace {

// Turns the record of a run into sections of text and tables, each function filling the body of a
// new Section and returning it. The functions share no state, so they can be called in any order.
// Two lists must be kept apart: run.control holds every alternative of the control file with its
// status, run.alternatives only those that ran to the end, so a stopped run can have rows from the
// first and none from the second. Text in cells is escaped when its table is written; text pasted
// straight into the markup has to go through esc first.
std::string plural(long long n, const std::string& one, const std::string& many) {
  return chart::format_number(static_cast<double>(n), 0) + " " + (n == 1 ? one : many);
}

// The input files each alternative read, folded away: they matter when a result is questioned.
std::string input_files(const Alternatives& alternatives) {
  // Counting first avoids a folded box with nothing but headings. The caller can append the result
  // without a test, since it is empty when no file was recorded.
  size_t count = 0;
  for (const auto& a : alternatives) count += a.inputs.size();
  if (count == 0) return {};
  Table t("");
  t.heading({text_cell("alternative"), text_cell("file"), text_cell("bytes")});
  for (const auto& a : alternatives)
    for (const InputFileInfo& f : a.inputs)
      t.row({text_cell(alternative_name(a)), text_cell(f.name), number_cell(static_cast<double>(f.bytes))});
  return "<details>\n<summary>The input files each alternative read</summary>\n" + t.html() + "</details>\n";
}

// The earlier run compared with (--baseline): its directory, run and program, and the files read
// from it with their digests, folded away.
void baseline_facts(const RunSummary& run, Table& facts, std::string& folded) {
  // Without a baseline neither `facts` nor `folded` is touched, so the caller's string stays
  // empty.
  if (!run.has_baseline) return;
  const exports::Baseline& b = run.baseline;
  std::string which = b.shown + ": ";
  // An empty run id is what marks a baseline without a manifest. Otherwise the parts are joined as
  // "SHOWN: run ID, started TIME, by PROGRAM", and an empty start or program is left out together
  // with its comma.
  if (b.run_id.empty()) which += "an export directory without a manifest (its run not known)";
  else which += "run " + b.run_id + (b.started.empty() ? "" : ", started " + b.started);
  if (!b.program.empty()) which += ", by " + b.program;
  facts.row({text_cell("baseline"), text_cell(which)});
  // The row naming the baseline is already in the table by now; only the folded list is omitted.
  if (b.files.empty()) return;
  Table t("");
  t.heading({text_cell("file"), text_cell("bytes"), text_cell("SHA-256")});
  for (const exports::ManifestFile& f : b.files)
    t.row({text_cell(f.path), number_cell(static_cast<double>(f.bytes)), text_cell(f.sha256)});
  // The list is handed back separately because it is a block of its own and goes after the facts
  // table, not into one of its rows.
  folded = "<details>\n<summary>The files read from the baseline " + esc(b.shown) + "</summary>\n" + t.html() +
           "</details>\n";
}

}  // namespace

Section run_section(const RunSummary& run) {
  Section s{"run", "The run", {}, {}};
  // The exit status alone decides whether the notice below appears; the texts in `ended` and
  // `stopped_at` are not consulted for it.
  const bool completed = run.exit_status == 0;
  Table facts("", "facts");
  if (!run.run_id.empty()) facts.row({text_cell("run id"), text_cell(run.run_id)});
  facts.row({text_cell("run control file"), text_cell(run.control_file)});
  facts.row({text_cell("started"), text_cell(run.started)});
  facts.row({text_cell("program"), text_cell(run.version)});
  facts.row({text_cell("ended"), text_cell(run.ended.empty() ? "the run completed" : run.ended)});
  facts.row({text_cell("exit status"), text_cell(std::to_string(run.exit_status))});
  std::string baseline_files;
  // Has to come before facts.html(), since it adds a row to that table.
  baseline_facts(run, facts, baseline_files);
  s.body += facts.html() + baseline_files;

  const auto& alternatives = run.alternatives;
  if (!completed) {
    // The count comes from the alternatives that ran to the end, which is why the one that stopped
    // is not in it.
    std::string shown = alternatives.empty()
                            ? "No alternative ran to the end: this page has no results to show."
                            : "This page shows the " + plural(static_cast<long long>(alternatives.size()),
                                                              "alternative", "alternatives") +
                                  " that ran to the end, and nothing of the one that stopped.";
    const std::string status = " (exit status " + std::to_string(run.exit_status) + ")";
    // An empty stopped_at is taken to mean that no alternative had begun.
    const std::string where = run.stopped_at.empty() ? "The run stopped before its first alternative" + status + "."
                                                     : "Alternative " + run.stopped_at + " stopped" + status + ".";
    // The paragraph opened here stays open. Both branches below close it and open another, which
    // is closed after `shown`; a new branch must do the same or the markup no longer nests.
    s.body += "<div class=\"notice\" role=\"note\"><p><strong>The run did not complete.</strong> " + esc(where);
    if (!run.stop_message.empty()) {
      std::string lines;
      // Each line keeps its own line break, which the pre element shows as printed.
      for (const std::string& l : run.stop_message) lines += l + "\n";
      s.body += " Its message:</p>\n<pre class=\"stop\">" + esc(lines) + "</pre>\n<p>";
    } else {
      s.body += "</p>\n<p>";
    }
    s.body += esc(shown) + "</p></div>\n";
  }
  if (!run.control.empty()) {
    Table c("Alternatives of the run control file");
    c.heading({text_cell("alternative"), text_cell("status"), text_cell("school data errors")});
    for (const ControlAlternative& a : run.control) {
      // Any status other than "completed" and "stopped" is shown as not run.
      const std::string status = a.status == "completed" ? "ran to the end"
                                 : a.status == "stopped" ? "stopped"
                                                         : "not run: the run stopped before it";
      c.row({text_cell(a.area + " " + a.yralt), text_cell(status),
             number_cell(static_cast<double>(a.school_errors.size()))});
    }
    s.body += c.html();
  }
  // Nothing is left to tabulate. Only a completed run gets a sentence here, because the notice of
  // a stopped run has already said that there are no results.
  if (alternatives.empty()) {
    if (completed) s.body += paragraph("The run control file named no alternative: there are no results to show.");
    return s;
  }

  Table t("Alternatives of the run, in the order run");
  t.heading({text_cell("alternative"), text_cell("title"), text_cell("scenario"), text_cell("internal zones"),
             text_cell("external stations"), text_cell("attractions balanced"), text_cell("input warnings")});
  for (const auto& a : alternatives) {
    // zonesa counts internal zones and external stations together, so the stations are the
    // difference: 1200 less 1150 internal zones gives 50.
    t.row({text_cell(alternative_name(a)), text_cell(a.title), text_cell(a.scenario), number_cell(a.zonesi),
           number_cell(a.zonesa - a.zonesi),
           text_cell(a.balattr != 0 ? "yes (BALATTR " + std::to_string(a.balattr) + ")" : "no (BALATTR 0)"),
           number_cell(a.input_warnings)});
  }
  s.body += t.html();
  s.body += input_files(alternatives);
  return s;
}

Section check_section(const RunSummary& run) {
  Section s{"check", "Input check", {}, {}};
  // Tested first, because an empty list of findings says nothing about inputs that were not
  // checked.
  if (!run.inputs_checked) {
    s.body += paragraph("The inputs were not checked before this run (--no-check).");
    return s;
  }
  // Total and list are tested separately: notes are not counted in the total, so a run with notes
  // alone has a total of 0 and a list that still must be shown.
  if (run.warnings_total == 0 && run.warnings.empty()) {
    s.body += paragraph("The input checker found nothing to report in the inputs of the run.");
    return s;
  }
  std::string said =
      run.warnings_total == 0
          ? std::string("The input checker found nothing that can make a result wrong; its notes (what the run "
                        "handles by design) are listed below.")
          : "The input checker found " + plural(run.warnings_total, "thing", "things") +
                " in the inputs of the run before it began. Each finding says what the run does with it: most "
                "let the run go on with a result that may be wrong, some stop it. Each was also a warning on "
                "standard error.";
  s.body += paragraph(said);
  Table t("Findings of the input checker");
  t.heading({text_cell("file"), text_cell("line"), text_cell("what was found")});
  for (const check::Finding& f : run.warnings) {
    // A line number of 0 or less stands for a finding about the file as a whole. The words are
    // then aligned like the numbers in the rest of the column.
    Cell line = f.line > 0 ? number_cell(static_cast<double>(f.line)) : text_cell("whole file");
    line.number = true;
    // The two notes differ: f.note is a flag that puts a prefix before the message, what.note is
    // the muted text after it.
    Cell what = text_cell(f.note ? "note: " + f.message : f.message);
    // One row can stand for several findings: a count of 3 adds "(3 findings)", a count of 1 adds
    // nothing.
    if (f.count > 1) what.note.append("(").append(plural(f.count, "finding", "findings")).append(")");
    t.row({text_cell(f.file.empty() ? "run control" : f.file), line, what});
  }
  s.body += t.html();
  return s;
}

Section school_errors_section(const RunSummary& run) {
  Section s{"school-errors", "School data errors", {}, {}};
  size_t count = 0;
  // Counted over the control file's alternatives, not the completed ones, so that errors listed
  // for an alternative that stopped later are shown as well.
  for (const ControlAlternative& a : run.control) count += a.school_errors.size();
  if (count == 0) {
    s.body += paragraph(run.control.empty() ? "No alternative ran."
                                            : "The school step listed no errors in the school data of the alternatives that ran.");
    return s;
  }
  s.body += paragraph("The school step listed these errors in the school data, each in the alternative's school error "
                      "file (the console's \"ABNORMAL STOP\" line marks them); the run went on. A zone or school "
                      "zone of 0 means none is concerned.");
  for (const ControlAlternative& a : run.control) {
    // An alternative without errors gets no table. This also guarantees the first element that the
    // caption takes its file name from.
    if (a.school_errors.empty()) continue;
    // The caption names the file of the first error for the whole table; the rows do not repeat
    // it.
    Table t("Alternative " + a.area + " " + a.yralt + ": " +
            plural(static_cast<long long>(a.school_errors.size()), "error", "errors") + " in " +
            a.school_errors.front().file);
    t.heading({text_cell("zone"), text_cell("school zone"), text_cell("what the error file says")});
    for (const SchoolErrorInfo& e : a.school_errors)
      t.row({number_cell(e.zone), number_cell(e.school_zone), text_cell(e.message)});
    s.body += t.html();
  }
  return s;
}

Section figures_section(const Alternatives& alternatives) {
  Section s{"figures", "Key figures", {}, {}};
  s.body += paragraph(
      "The figures of each alternative's statistics page (the last page of its report file): the internal "
      "zones' data as read, and the trip ends of all zones, external stations and trucks included. The "
      "statistics page calls its trips per household and per employee \"internal person trips\", but they "
      "count every production, trucks and external stations included; the person trips of the internal "
      "zones per household stand beside them.");
  Table t("Key figures by alternative", "figures key");
  std::vector<Cell> head{text_cell("")};
  for (const auto& a : alternatives) {
    Cell c = text_cell(alternative_name(a));
    c.number = true;
    head.push_back(c);
  }
  t.heading(head);
  // One more than the alternatives, for the column of names: with three alternatives a group
  // heading spans four columns. Without the span it would fill only the first.
  const int columns = static_cast<int>(alternatives.size()) + 1;
  using Stats = AlternativeResults::Statistics;
  auto group = [&](const std::string& title) { t.row({text_cell(title, columns)}, "group"); };
  // `value` is called once per alternative and picks one figure out of its statistics. Taking a
  // std::function lets the readers made below and plain lambdas be passed alike.
  auto figure = [&](const std::string& name, const std::function<double(const Stats&)>& value, int decimals = 0,
                    const std::string& kind = "") {
    std::vector<Cell> cells{text_cell(name)};
    for (const auto& a : alternatives) cells.push_back(number_cell(value(a.statistics), decimals));
    t.row(cells, kind);
  };
  // Makes a reader from a pointer to a member: whole(&Stats::households) returns a function giving
  // st.households as a double. The pointer is captured by value, so the reader outlives this call.
  auto whole = [](long long Stats::*field) {
    return [field](const Stats& st) { return static_cast<double>(st.*field); };
  };
  // The same for float members. Two makers are needed because a pointer to a float member does not
  // convert to one to a long long member.
  auto ratio = [](float Stats::*field) { return [field](const Stats& st) { return static_cast<double>(st.*field); }; };

  group("Households and population");
  figure("households (occupied dwelling units)", whole(&Stats::households));
  // The kind "sub" marks a part of the row above, so these rows must stay directly below the
  // figure they divide.
  figure("without children", whole(&Stats::households_without_children), 0, "sub");
  figure("with children", whole(&Stats::households_with_children), 0, "sub");
  figure("population", whole(&Stats::population));
  figure("in households without children", whole(&Stats::population_without_children), 0, "sub");
  figure("in households with children", whole(&Stats::population_with_children), 0, "sub");
  figure("population per household", ratio(&Stats::population_per_household), 2);
  figure("vehicles", whole(&Stats::vehicles));
  figure("workers", whole(&Stats::workers));
  group("Employment");
  figure("employment", whole(&Stats::employment));
  figure("industrial", whole(&Stats::industrial_employment), 0, "sub");
  figure("commercial", whole(&Stats::commercial_employment), 0, "sub");
  figure("service", whole(&Stats::service_employment), 0, "sub");
  figure("employment per population", ratio(&Stats::employment_per_population), 2);
  figure("service to total employment", ratio(&Stats::service_to_total_employment), 2);
  group("Enrollment and hotels");
  figure("public school enrollment", whole(&Stats::public_school_enrollment));
  figure("non-public school enrollment", whole(&Stats::non_public_school_enrollment));
  figure("college/university enrollment", whole(&Stats::college_enrollment));
  figure("occupied hotel/motel units", whole(&Stats::hotel_motel_units));
  group("Trip ends per day, all zones");
  figure("home-based productions", whole(&Stats::home_based_productions));
  figure("home-based attractions", whole(&Stats::home_based_attractions));
  figure("productions", whole(&Stats::productions));
  figure("attractions", whole(&Stats::attractions));
  // Like `figure`, but with a muted explanation after the name, and with two decimals throughout,
  // as its rows are ratios.
  const auto noted = [&](const std::string& name, const std::string& note,
                          const std::function<double(const Stats&)>& value) {
    std::vector<Cell> cells{text_cell(name)};
    cells.front().note = note;
    for (const auto& a : alternatives) cells.push_back(number_cell(value(a.statistics), 2));
    t.row(cells);
  };
  // This label belongs to trips_per_household, although a member called
  // internal_person_trips_per_household exists; that one feeds the next row. Swapping them would
  // put each explanation beside the wrong figure.
  noted("internal person trips per household",
        "(the statistics page's label: all productions, trucks and external stations included, per household)",
        ratio(&Stats::trips_per_household));
  noted("person trips of internal zones per household",
        "(productions of the person purposes HBW to AIRP of the internal zones, trucks left out, per household)",
        [](const Stats& st) { return st.internal_person_trips_per_household; });
  noted("internal person trips per employee",
        "(the statistics page's label: all productions, trucks and external stations included, per employee)",
        ratio(&Stats::trips_per_employee));
  s.body += t.html();
  return s;
}

}  // namespace mirab65::summary
