// midigen: composes the background music and writes it as Standard MIDI Files.
// Usage: midigen <folder>   (writes 乐曲01.mid … 乐曲06.mid there)
#include <cstdio>
#include <exception>
#include <filesystem>

#include "pieces.h"

namespace {

struct PieceFile {
  const char8_t* name;
  Piece (*compose)();
};

const PieceFile kPieces[] = {
    {u8"乐曲01.mid", ComposeMorningArpeggios}, {u8"乐曲02.mid", ComposeEveningStrings},
    {u8"乐曲03.mid", ComposeGardenWaltz},      {u8"乐曲04.mid", ComposeMountainStream},
    {u8"乐曲05.mid", ComposeMusicBoxLullaby},  {u8"乐曲06.mid", ComposeQuietGuitar},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: midigen <folder>\n");
    return 2;
  }
  const std::filesystem::path folder(argv[1]);
  try {
    std::filesystem::create_directories(folder);
    for (const PieceFile& piece : kPieces) {
      const std::filesystem::path file = folder / piece.name;
      piece.compose().write(file);
      std::printf("wrote %s\n", reinterpret_cast<const char*>(file.u8string().c_str()));
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "midigen: %s\n", e.what());
    return 1;
  }
  return 0;
}
