// mirab65: runs the trip generation model on the run control file named on the command line.
#include <exception>
#include <filesystem>
#include <iostream>

#include "run/driver.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  mirab65::platform::prepare_memory();
  std::ios::sync_with_stdio(false);
  mirab65::platform::plain_line_feeds_on_stdout();
  try {
    return mirab65::run_command_line(mirab65::platform::arguments(argc, argv), std::filesystem::current_path(),
                                     std::cout, std::cerr);
  } catch (const std::exception& e) {
    std::cout.flush();
    std::cerr << "mirab65: internal error: " << e.what() << '\n';
    return 2;
  }
}
