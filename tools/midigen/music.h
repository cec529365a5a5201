#pragma once

#include <string>
#include <string_view>
#include <vector>

// Written durations in ticks.
inline constexpr int kWhole = 1920;
inline constexpr int kHalf = 960;
inline constexpr int kQuarter = 480;
inline constexpr int kEighth = 240;
inline constexpr int kSixteenth = 120;

// Pitch classes count from C = 0; keys are MIDI note numbers (C4 = 60).
struct Chord {
  std::string name;
  int root = 0;
  int bass = 0;
  // Intervals above the root, the most characteristic first (third, seventh, root, fifth),
  // so thin voicings drop the least telling tones.
  std::vector<int> tones;

  bool operator==(const Chord&) const = default;
};

struct ChordSpan {
  int tick;
  int length;
  Chord chord;
};

struct MelodyNote {
  int tick;
  int length;
  int key;
  bool grace;  // a short ornament struck just before its main note's body
};

// "C", "Am", "G7", "Fmaj7", "Dm7", "Gsus4", "A7sus4", "Cadd9", "F6", with an optional "/E" bass.
Chord ParseChord(std::string_view symbol);

// Bars separated by "|"; a bar holding several chords shares its length equally among them.
std::vector<ChordSpan> ParseProgression(std::string_view text, int barTicks);

struct Melody {
  std::vector<MelodyNote> notes;
  int length;  // rests included
};

// Tokens such as "E5q", "F#4h.", "Bb3e", "rq" (rest), "(D6)C6h" (grace note D6 before C6).
// Durations: w h q e s, "." dots. A "|" must fall on a bar line, which catches miscounted bars.
Melody ParseMelody(std::string_view text, int barTicks);

// The lowest key at or above `low` of pitch class `pitchClass`.
int KeyAtOrAbove(int pitchClass, int low);

// The voicing of `chord` in [low, high] with `voices` notes that moves least from `previous`
// (or sits nearest the middle of the range when there is none).
std::vector<int> VoiceLead(const std::vector<int>& previous, const Chord& chord, int voices, int low, int high);
