// Writes the manual page: TEMPLATE filled with the flag table, the version
// and DATE, to OUT. Run by the build.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "app/Flags.h"
#include "engine/platform/Platform.h"
#include "tools/ManPage.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: tower_manpage TEMPLATE DATE OUT\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::stringstream templ;
  templ << in.rdbuf();
  if (!in) {
    std::cerr << "tower_manpage: cannot read " << argv[1] << '\n';
    return 1;
  }
  std::string error;
  const std::string page = tools::FillManPage(templ.str(), app::FlagDocs(), engine::AppVersion(), argv[2], error);
  if (!error.empty()) {
    std::cerr << "tower_manpage: " << argv[1] << ": " << error << '\n';
    return 1;
  }
  std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
  out << page;
  out.close();
  if (!out) {
    std::cerr << "tower_manpage: cannot write " << argv[3] << '\n';
    return 1;
  }
  return 0;
}
