// SPDX-License-Identifier: Apache-2.0
// Text from other machines (a host's or an adapter's name on the fleet's server) as it may
// be shown: a terminal acts on control characters, so an escape sequence in a name could
// set the window's title or clear the screen of whoever lists the fleet.
#pragma once

#include <string>

// `text` with each control character (C0, DEL, C1) and each byte that is not part of
// UTF-8 written as \xNN; everything else, and valid UTF-8, as it is.
std::string Printable(const std::string& text);
