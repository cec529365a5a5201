#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

inline constexpr int kTicksPerQuarter = 480;

// One track of a Standard MIDI File; its channel events all go to one channel.
class Track {
 public:
  Track(std::string name, int channel);

  void note(int tick, int length, int key, int velocity);
  void program(int tick, int program);
  void controller(int tick, int number, int value);
  void tempo(int tick, double quarterNotesPerMinute);
  // denominatorPower: 2 for quarters, 3 for eighths.
  void timeSignature(int tick, int numerator, int denominatorPower);
  void keySignature(int tick, int sharps, bool minor);

  // The complete MTrk chunk, ending in end-of-track after the last event.
  std::vector<std::uint8_t> chunk() const;

 private:
  struct Note {
    int tick;
    int length;
    int key;
    int velocity;
  };
  // At one tick, meta events come first and note-offs before note-ons,
  // so a repeated key is released before it strikes again.
  enum class Rank { Meta, Control, NoteOff, NoteOn };
  struct Event {
    int tick;
    Rank rank;
    std::vector<std::uint8_t> bytes;
  };

  void add(int tick, Rank rank, std::vector<std::uint8_t> bytes);
  void meta(int tick, std::uint8_t type, std::vector<std::uint8_t> data);
  std::vector<Note> notesWithoutOverlaps() const;
  std::vector<Event> sortedEvents() const;

  int channel_;
  std::vector<Note> notes_;
  std::vector<Event> events_;
};

// Format 1, every track in the order given; throws std::runtime_error on failure.
void WriteMidiFile(const std::filesystem::path& file, const std::vector<Track>& tracks);
