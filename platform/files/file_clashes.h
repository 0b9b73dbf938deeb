// No program writes over what it reads, or writes two things to one file:
// a file named by two options is the same when the names lead to the same
// device and inode, or, for a file not there yet, to the same normalised path.
#pragma once

#include <string>
#include <vector>

namespace platform {

// A file as an option (or a script's line) names it: "--replay", "r.txt".
struct NamedFile {
  std::string named_by;
  std::string path;
};

bool same_file(const std::string& a, const std::string& b);

// The first output named the same as an input or an earlier output, as one
// line; empty when there is none. Empty names and standard input ("-") as
// an input are left out.
std::string clashing_files(const std::vector<NamedFile>& inputs, const std::vector<NamedFile>& outputs);

}  // namespace platform
