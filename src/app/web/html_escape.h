// SPDX-License-Identifier: Apache-2.0
// Text into a page. Names of hosts and adapters come from other machines, so every text a
// page shows passes through here, in element content and in quoted attribute values alike.
#pragma once

#include <string>
#include <string_view>

// & < > " ' as character references: the text shows as itself and can never close an
// element, an attribute or a comment.
std::string Escaped(std::string_view text);
