// SPDX-License-Identifier: Apache-2.0
// What a fleet takes from its user and from other machines: the conninfo checked in every
// form libpq reads a password from, fleet.conf read as a small regular file, and names
// made safe for a terminal.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <fstream>
#include <string>
#include <vector>

#include "conninfo_check.h"
#include "fleet_config.h"
#include "printable_text.h"

namespace {

constexpr const char* kSecret = "s3cr3tPW";

// `conninfo` as the dbname of words, quoted as libpq reads it.
std::string AsDbname(const std::string& conninfo) {
  std::string quoted;
  for (const char c : conninfo) {
    if (c == '\'' || c == '\\') {
      quoted += '\\';
    }
    quoted += c;
  }
  return "dbname='" + quoted + "'";
}

std::string Nested(std::string conninfo, int depth) {
  for (int k = 0; k < depth; ++k) {
    conninfo = AsDbname(conninfo);
  }
  return conninfo;
}

TEST(Conninfo, APasswordInAnyFormIsRefusedWithoutRepeatingIt) {
  const std::vector<std::string> refused = {
      "postgresql://bench:s3cr3tPW@127.0.0.1:5432/taluvic",
      "postgres://bench:s3cr3tPW@127.0.0.1/taluvic",
      "postgresql://:s3cr3tPW@127.0.0.1/taluvic",
      "postgresql://bench@127.0.0.1/taluvic?password=s3cr3tPW",
      "postgresql://bench@127.0.0.1/taluvic?sslpassword=s3cr3tPW",
      "host=127.0.0.1 dbname=taluvic password=s3cr3tPW",
      "host=127.0.0.1 password='s3cr3tPW'",
      "service=fleet password=s3cr3tPW",
      "sslpassword=s3cr3tPW host=127.0.0.1",
      // Nested: libpq expands a dbname that is a URL or words, and the server's error names
      // the database it was asked for.
      "dbname='postgresql://bench:s3cr3tPW@127.0.0.1:5432/taluvic'",
      "dbname='host=127.0.0.1 password=s3cr3tPW'",
      "host=127.0.0.1 " + Nested("postgresql://bench:s3cr3tPW@h/db", 2),
      Nested("host=h password=s3cr3tPW", 4),
      "postgresql://127.0.0.1/?dbname=postgresql%3A%2F%2Fbench%3As3cr3tPW%40h%2Fdb",
      "postgresql:///?dbname=host%3Dh%20password%3Ds3cr3tPW",
      "service=fleet dbname='postgresql://u:s3cr3tPW@h/db'",
  };
  for (const std::string& conninfo : refused) {
    SCOPED_TRACE(conninfo);
    const std::string problem = ConninfoProblem(conninfo);
    EXPECT_NE(problem.find("carries a password"), std::string::npos) << problem;
    EXPECT_EQ(problem.find(kSecret), std::string::npos) << problem;
  }
}

TEST(Conninfo, WhatLibpqCannotReadOrNestsTooDeepIsRefusedAndWhatIsFineIsNot) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"postgresql://bench@127.0.0.1:5432/taluvic", ""},
      {"host=127.0.0.1 port=5432 dbname=taluvic user=bench", ""},
      {"service=fleet", ""},
      {"dbname='postgresql://bench@127.0.0.1/taluvic'", ""},
      {"dbname=taluvic", ""},
      {"host=127.0.0.1 password", "neither a postgresql://"},
      {"postgresql://bench@127.0.0.1/taluvic?password", "neither a postgresql://"},
      // A dbname libpq would take literally while it looks like words: the server would
      // echo it.
      {"dbname='host=h s3cr3tPW'", "neither a postgresql://"},
      {Nested("host=h dbname=x", 4), ""},
      {Nested("host=h dbname=x", 5), "more than 4 deep"},
  };
  for (const auto& [conninfo, expected] : cases) {
    SCOPED_TRACE(conninfo);
    const std::string problem = ConninfoProblem(conninfo);
    if (expected.empty()) {
      EXPECT_EQ(problem, "");
    } else {
      EXPECT_NE(problem.find(expected), std::string::npos) << problem;
      EXPECT_EQ(problem.find(kSecret), std::string::npos) << problem;
    }
  }
}

class FleetConfigFile : public testing::Test {
 protected:
  std::string Path() const { return FDirectory.filePath("fleet.conf").toStdString(); }
  void Write(const std::string& text) const { std::ofstream(Path(), std::ios::binary) << text; }

  QTemporaryDir FDirectory;
};

TEST_F(FleetConfigFile, ReadsItsTwoSettings) {
  Write("# the lab\n\nurl = host=db.lab dbname=taluvic\nhost = bench-7 (Radeon)\n");
  const TFleetConfigRead read = ReadFleetConfig(Path());
  ASSERT_TRUE(read.Config) << read.Error;
  EXPECT_EQ(read.Config->Url, "host=db.lab dbname=taluvic");
  EXPECT_EQ(read.Config->Host, "bench-7 (Radeon)");
  EXPECT_FALSE(ReadFleetConfig(Path() + ".missing").Config->Host.empty());
}

// Each refused with one line that names the file, at once: nothing blocks on a FIFO, and
// no device or huge file is read into memory.
TEST_F(FleetConfigFile, WhatIsNotASmallRegularFileOrHoldsABadSettingIsRefused) {
  const struct {
    const char* What;
    std::function<void(const std::string&)> Make;
    std::string Told;
  } cases[] = {
      {"a FIFO", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); },
       "is a FIFO, not a regular file"},
      {"a link to /dev/zero",
       [](const std::string& path) { ASSERT_EQ(symlink("/dev/zero", path.c_str()), 0); },
       "is a character device, not a regular file"},
      {"a directory", [](const std::string& path) { ASSERT_EQ(mkdir(path.c_str(), 0700), 0); },
       "is a directory"},
      {"a huge file",
       [](const std::string& path) {
         std::ofstream(path) << "# sparse\n";
         ASSERT_EQ(truncate(path.c_str(), 1 << 30), 0);
       },
       "is larger than a fleet.conf (more than 64 KiB)"},
      {"a host of 1 MB",
       [](const std::string& path) {
         std::ofstream(path) << "host = " << std::string(60'000, 'h') << "\n";
       },
       "line 1: host is longer than 253 bytes"},
      {"a host with a terminal's escape",
       [](const std::string& path) { std::ofstream(path) << "host = a\x1b]0;pwned\x07\n"; },
       "line 1: host has a control character or is not UTF-8 text"},
      {"a host that is not UTF-8",
       [](const std::string& path) { std::ofstream(path) << "host = caf\xe9\n"; },
       "line 1: host has a control character or is not UTF-8 text"},
      {"a url with a password",
       [](const std::string& path) {
         std::ofstream(path) << "url = postgresql://u:s3cr3tPW@h/db\n";
       },
       "line 1: the fleet URL carries a password"},
      {"a nested password",
       [](const std::string& path) {
         std::ofstream(path) << "\nurl = dbname='postgresql://u:s3cr3tPW@h/db'\n";
       },
       "line 2: the fleet URL carries a password"},
      {"a url written without its '='",
       [](const std::string& path) { std::ofstream(path) << "url postgresql://u:s3cr3tPW@h/db\n"; },
       "line 1: this is not a setting (url, host)"},
      {"another setting", [](const std::string& path) { std::ofstream(path) << "port = 5\n"; },
       "line 1: 'port' is not a setting (url, host)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    unlink(Path().c_str());
    rmdir(Path().c_str());
    c.Make(Path());
    const TFleetConfigRead read = ReadFleetConfig(Path());
    EXPECT_FALSE(read.Config);
    EXPECT_NE(read.Error.find("'" + Path() + "'"), std::string::npos) << read.Error;
    EXPECT_NE(read.Error.find(c.Told), std::string::npos) << read.Error;
    EXPECT_EQ(read.Error.find(kSecret), std::string::npos) << read.Error;
    EXPECT_EQ(read.Error.find('\n'), std::string::npos) << read.Error;
  }
}

TEST(PrintableText, ControlCharactersAndBytesThatAreNotUtf8AreEscaped) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Radeon RX 7600 (RADV NAVI33)", "Radeon RX 7600 (RADV NAVI33)"},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x96\xa5", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x96\xa5"},
      {"a\x1b]0;title\x07\x1b[2J", "a\\x1B]0;title\\x07\\x1B[2J"},
      {std::string("nul\0tab\tdel\x7f", 12), "nul\\x00tab\\x09del\\x7F"},
      {"c1 csi \xc2\x9b"
       "2J",
       "c1 csi \\xC2\\x9B2J"},
      {"latin-1 caf\xe9", "latin-1 caf\\xE9"},
      {"overlong \xc0\xaf, surrogate \xed\xa0\x80",
       "overlong \\xC0\\xAF, surrogate \\xED\\xA0\\x80"},
      {"cut \xe2\x82", "cut \\xE2\\x82"},
  };
  for (const auto& [text, shown] : cases) {
    EXPECT_EQ(Printable(text), shown);
  }
}

}  // namespace
