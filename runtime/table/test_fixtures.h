#pragma once
// For the tests that read the tables another engine wrote (the fixtures,
// ../shared/fixtures beside the source tree; ZEP_FIXTURES names another
// folder). A test binary linking this fails its whole run once, with a
// message naming the folder, when the fixtures are missing, instead of
// letting each test stumble over empty files.

#include <string>

namespace runtime::table {

// The folder of the fixture tables, with its closing slash ("<fixtures>/dbf/").
std::string fixture_dir();

}  // namespace runtime::table
