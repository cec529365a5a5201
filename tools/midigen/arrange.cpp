#include "arrange.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

int Dynamics::velocity(int tick, int key) const {
  const int intoPhrase = ((tick - firstPhraseTick) % phraseTicks + phraseTicks) % phraseTicks;
  const double arc = std::sin(std::numbers::pi * intoPhrase / phraseTicks);
  int lift = 0;
  for (const Lift& l : lifts)
    if (tick >= l.fromTick) lift = l.amount;
  // A cheap, repeatable hash keeps every build of a piece identical.
  const unsigned hash = static_cast<unsigned>(tick) * 2654435761u ^ static_cast<unsigned>(key) * 40503u;
  const int touch = static_cast<int>(hash >> 28) % 7 - 3;
  return std::clamp(base + lift + static_cast<int>(std::lround(swell * arc)) + touch, 1, 127);
}

Piece::Piece(std::string title, double quarterNotesPerMinute, Meter meter, int keySharps, bool minor)
    : tempo_(quarterNotesPerMinute),
      barTicks_(meter.beats * (kWhole >> meter.beatPower)),
      beatTicks_(kWhole >> meter.beatPower) {
  Track& conductor = tracks_.emplace_back(std::move(title), 0);
  conductor.timeSignature(0, meter.beats, meter.beatPower);
  conductor.keySignature(0, keySharps, minor);
  conductor.tempo(0, quarterNotesPerMinute);
}

Track& Piece::addPart(const std::string& name, int program, const Mix& mix) {
  // Channel 10 (index 9) is GM percussion; these pieces have none.
  const int channel = static_cast<int>(tracks_.size()) - 1;
  Track& track = tracks_.emplace_back(name, channel);
  track.program(0, program);
  track.controller(0, kVolume, mix.volume);
  track.controller(0, kExpression, 127);
  track.controller(0, kPan, mix.pan);
  track.controller(0, kReverb, mix.reverb);
  track.controller(0, kChorus, mix.chorus);
  return track;
}

void Piece::ritardando(int fromTick, int toTick, double endTempo) {
  Track& conductor = tracks_.front();
  for (int tick = fromTick; tick <= toTick; tick += beatTicks_) {
    const double progress = static_cast<double>(tick - fromTick) / (toTick - fromTick);
    conductor.tempo(tick, tempo_ + (endTempo - tempo_) * progress);
  }
}

void Piece::write(const std::filesystem::path& file) const {
  WriteMidiFile(file, std::vector<Track>(tracks_.begin(), tracks_.end()));
}

void Score::ringOn(int ticks) {
  if (!melody.empty() && melody.back().tick + melody.back().length == endTick()) melody.back().length += ticks;
  chords.back().length += ticks;
}

Score ParseScore(std::initializer_list<Section> sections, int barTicks) {
  Score score;
  int offset = 0;
  for (const Section& section : sections) {
    std::vector<ChordSpan> spans = ParseProgression(section.chords, barTicks);
    const Melody tune = ParseMelody(section.melody, barTicks);
    const int length = spans.back().tick + spans.back().length;
    if (tune.length != length)
      throw std::invalid_argument("tune and chords differ in length in \"" + std::string(section.chords) + "\"");
    for (ChordSpan& span : spans) {
      span.tick += offset;
      score.chords.push_back(std::move(span));
    }
    for (MelodyNote note : tune.notes) {
      note.tick += offset;
      score.melody.push_back(note);
    }
    offset += length;
  }
  return score;
}

void PlayMelody(Track& track, const std::vector<MelodyNote>& melody, const Dynamics& dynamics) {
  const int graceSoftening = 14;
  for (const MelodyNote& n : melody) {
    const int velocity = dynamics.velocity(n.tick, n.key) - (n.grace ? graceSoftening : 0);
    track.note(n.tick, n.length, n.key, velocity);
  }
}

void PlayPattern(Track& track, const ChordSpan& span, const std::vector<int>& ladder, const std::vector<int>& order,
                 int stepTicks, const Dynamics& dynamics, int firstStepAccent) {
  const int end = span.tick + span.length;
  for (int step = 0; span.tick + step * stepTicks < end; ++step) {
    const int tick = span.tick + step * stepTicks;
    const int key = ladder.at(order.at(step % order.size()));
    track.note(tick, end - tick, key, dynamics.velocity(tick, key) + (step == 0 ? firstStepAccent : 0));
  }
}

void RollChord(Track& track, int tick, const std::vector<int>& keys, int endTick, int velocity, int spreadTicks) {
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const int start = tick + static_cast<int>(i) * spreadTicks;
    track.note(start, endTick - start, keys[i], velocity);
  }
}

void SwellExpression(Track& track, int fromTick, int toTick, int phraseTicks, int low, int high) {
  const int step = kEighth;
  for (int tick = fromTick; tick < toTick; tick += step) {
    const double arc = std::sin(std::numbers::pi * ((tick - fromTick) % phraseTicks) / phraseTicks);
    track.controller(tick, kExpression, low + static_cast<int>(std::lround((high - low) * arc)));
  }
}

std::vector<int> ScaleKeys(const std::vector<int>& pitchClasses, int low, int high) {
  std::vector<int> keys;
  for (int key = low; key <= high; ++key)
    if (std::find(pitchClasses.begin(), pitchClasses.end(), key % 12) != pitchClasses.end()) keys.push_back(key);
  return keys;
}

void Glissando(Track& track, int tick, const std::vector<int>& keys, int stepTicks, int ringTicks, int velocity) {
  for (std::size_t i = 0; i < keys.size(); ++i)
    track.note(tick + static_cast<int>(i) * stepTicks, ringTicks, keys[i], velocity);
}
