/*
 * Compares each output with the inputs first, then with the outputs before it, and words the first
 * clash as one line. Whether two names mean one file is left to same_file, which asks the file
 * system before it compares the paths.
 */
#include "platform/files/file_clashes.h"

#include <sys/stat.h>

#include <filesystem>

#include "platform/shown_text.h"

namespace platform {

bool same_file(const std::string& a, const std::string& b) {
  struct stat first, second;
  // Works only when both files exist; stat follows links, so a symbolic or hard link matches the
  // file it leads to.
  if (::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0)
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
  std::error_code error;
  // With either file not there yet, the paths decide: "./r.txt" and "r.txt" come out equal.
  const auto normal_a = std::filesystem::weakly_canonical(std::filesystem::absolute(a, error), error);
  const auto normal_b = std::filesystem::weakly_canonical(std::filesystem::absolute(b, error), error);
  return normal_a.lexically_normal() == normal_b.lexically_normal();
}

std::string clashing_files(const std::vector<NamedFile>& inputs, const std::vector<NamedFile>& outputs) {
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    const NamedFile& output = outputs[i];
    if (output.path.empty()) continue;
    auto clash = [&](const NamedFile& other) {
      return output.named_by + " names the same file as " + other.named_by + ": " + shown_path(output.path);
    };
    for (const NamedFile& input : inputs)
      if (!input.path.empty() && input.path != "-" && same_file(output.path, input.path)) return clash(input);
    // Looking only at earlier outputs compares each pair once and never an output with itself.
    for (std::size_t j = 0; j < i; ++j)
      if (!outputs[j].path.empty() && same_file(output.path, outputs[j].path)) return clash(outputs[j]);
  }
  return {};
}

}  // namespace platform
