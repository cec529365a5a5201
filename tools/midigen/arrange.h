#pragma once

#include <deque>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "music.h"
#include "smf.h"

// GM controller numbers the pieces set.
inline constexpr int kVolume = 7;
inline constexpr int kPan = 10;
inline constexpr int kExpression = 11;
inline constexpr int kReverb = 91;
inline constexpr int kChorus = 93;

struct Mix {
  int volume;
  int pan;  // 64 is the middle
  int reverb;
  int chorus = 0;
};

// Loudness that rises towards the middle of each phrase and falls back, so phrases breathe,
// with sections set a step louder or softer.
struct Dynamics {
  struct Lift {
    int fromTick;
    int amount;
  };

  int base;
  int swell;
  int phraseTicks;
  int firstPhraseTick = 0;
  std::vector<Lift> lifts = {};  // by rising fromTick; the latest one begun applies

  // With a small fixed variation per note, as a player's touch is never even.
  int velocity(int tick, int key) const;
};

// The conductor track plus one track per instrument, each on its own channel.
class Piece {
 public:
  struct Meter {
    int beats;
    int beatPower;  // 2: quarter beats, 3: eighth beats
  };

  Piece(std::string title, double quarterNotesPerMinute, Meter meter, int keySharps, bool minor);

  int barTicks() const { return barTicks_; }
  Track& addPart(const std::string& name, int program, const Mix& mix);
  // Slows evenly, beat by beat, from the opening tempo to `endTempo`.
  void ritardando(int fromTick, int toTick, double endTempo);
  void write(const std::filesystem::path& file) const;

 private:
  double tempo_;
  int barTicks_;
  int beatTicks_;
  std::deque<Track> tracks_;  // references handed out stay valid
};

// A stretch of a piece: its chords and the tune over them, written side by side.
struct Section {
  std::string_view chords;
  std::string_view melody;
};

struct Score {
  std::vector<ChordSpan> chords;
  std::vector<MelodyNote> melody;

  int endTick() const { return chords.back().tick + chords.back().length; }
  // Lets the last chord, and a tune that lasts to the end, ring on after the final bar.
  void ringOn(int ticks);
};

// The sections one after another; throws where a tune is longer or shorter than its chords.
Score ParseScore(std::initializer_list<Section> sections, int barTicks);

void PlayMelody(Track& track, const std::vector<MelodyNote>& melody, const Dynamics& dynamics);

// Plays `order` (indices into `ladder`) one step after another from the start of `span`,
// every note ringing to the span's end, as under a sustain pedal or on open strings.
void PlayPattern(Track& track, const ChordSpan& span, const std::vector<int>& ladder, const std::vector<int>& order,
                 int stepTicks, const Dynamics& dynamics, int firstStepAccent);

// Strikes `keys` from the bottom up, `spreadTicks` apart, all held to `endTick`.
void RollChord(Track& track, int tick, const std::vector<int>& keys, int endTick, int velocity, int spreadTicks);

// Expression arcs over each phrase between `fromTick` and `toTick`, for sustained sounds
// whose loudness velocity cannot shape after the attack.
void SwellExpression(Track& track, int fromTick, int toTick, int phraseTicks, int low, int high);

// The keys of a scale (pitch classes) from `low` to `high`.
std::vector<int> ScaleKeys(const std::vector<int>& pitchClasses, int low, int high);

// A quick run over `keys` in the order given, each note left ringing.
void Glissando(Track& track, int tick, const std::vector<int>& keys, int stepTicks, int ringTicks, int velocity);
