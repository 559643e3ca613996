// Builds the placeholder asset pack; run by the build's `assets` target.
#include "AssetPack.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

namespace {

// Returns the exit status 2 so that main can end with "return usage()"; a build that fails exits
// with 1 instead.
int usage() {
  std::fprintf(stderr,
               "usage: assetgen --source ASSETS_DIR --out PACK_DIR --font TTF [--font TTF ...] [--jobs N]\n"
               "  draws ASSETS_DIR/images/*.tsv, copies ASSETS_DIR's other folders flat into PACK_DIR\n"
               "  and copies the first --font that exists to PACK_DIR/arial.ttf\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  assetgen::PackOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Every option takes a value, so a last argument with nothing after it, even a lone "--help",
    // ends here before its name is looked at.
    if (i + 1 >= argc) return usage();
    const std::string value = argv[++i];
    // A repeated --source or --out replaces the earlier value, while each --font is appended,
    // keeping command-line order because the first existing one wins. A --jobs value with no
    // leading number parses to 0, one job per hardware thread.
    if (arg == "--source") options.source = value;
    else if (arg == "--out") options.out = value;
    else if (arg == "--font") options.fonts.emplace_back(value);
    else if (arg == "--jobs") options.jobs = static_cast<unsigned>(std::strtoul(value.c_str(), nullptr, 10));
    else return usage();
  }
  if (options.source.empty() || options.out.empty()) return usage();

  // Declared outside the try so the handler can add to it. If buildPack throws, the assignment
  // never happens and the exception's message is the only error.
  assetgen::PackReport report;
  try {
    report = assetgen::buildPack(options);
  } catch (const std::exception& e) {  // an unreadable folder, a full disk
    report.errors.push_back(e.what());
  }
  for (const std::string& error : report.errors) std::fprintf(stderr, "%s\n", error.c_str());
  if (!report.errors.empty()) {
    std::fprintf(stderr, "assetgen: %zu error(s); the asset pack was not finished\n", report.errors.size());
    return 1;
  }
  std::printf("assetgen: %d drawn, %d unchanged, %d copied, %d removed\n", report.rendered, report.unchanged,
              report.copied, report.removed);
  return 0;
}
