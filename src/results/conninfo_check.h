// SPDX-License-Identifier: Apache-2.0
// The one check of a fleet server's conninfo before anything uses or prints it. libpq
// reads a password from any form of it: a postgresql:// URL's user part or its query, a
// key=value word, and a dbname that is itself a URL or key=value words (libpq expands the
// first dbname it is given, and a server's error names the database it was asked for), so
// every form is parsed by libpq's own parser, nested dbnames too. A service names a
// section of libpq's service file, where a password may be kept: that is not in the
// conninfo, and nothing here reads the file.
#pragma once

#include <string>

// Why `conninfo` is refused: it is not a URL or key=value words libpq reads, it nests
// too deep, or it carries a password or a key's passphrase. The words never repeat any of
// what was given. Empty when it is fine.
std::string ConninfoProblem(const std::string& conninfo);
