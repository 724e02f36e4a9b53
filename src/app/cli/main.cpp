#include <cstdio>
#include <string>
#include <vector>

#include "cli_options.h"

int main(int argc, char** argv) {
  const TCliParse parse = ParseCliOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (!parse.Options) {
    std::fprintf(stderr, "%s\n", parse.Error.c_str());
    return 2;
  }
  const TCliOptions& options = *parse.Options;
  if (options.Help) {
    std::fputs(CliUsage().c_str(), stdout);
    return 0;
  }
  if (options.Version) {
    std::printf("taluvic-cli %s\n", TALUVIC_VERSION);
    return 0;
  }
  std::fprintf(stderr, "taluvic-cli: no device layer yet: nothing can be measured\n");
  return 2;
}
