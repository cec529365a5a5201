#include "music.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <map>
#include <stdexcept>
#include <string>

namespace {

int PitchClassOfLetter(char letter) {
  static const std::map<char, int> classes{{'C', 0}, {'D', 2}, {'E', 4}, {'F', 5}, {'G', 7}, {'A', 9}, {'B', 11}};
  const auto found = classes.find(letter);
  if (found == classes.end()) throw std::invalid_argument(std::string("not a note letter: ") + letter);
  return found->second;
}

// Reads a letter and an optional accidental from the front of `text`.
int TakePitchClass(std::string_view& text) {
  if (text.empty()) throw std::invalid_argument("missing note letter");
  int pc = PitchClassOfLetter(text.front());
  text.remove_prefix(1);
  if (!text.empty() && (text.front() == '#' || text.front() == 'b')) {
    pc += text.front() == '#' ? 1 : -1;
    text.remove_prefix(1);
  }
  return (pc + 12) % 12;
}

int TakeKey(std::string_view& text) {
  const int pc = TakePitchClass(text);
  if (text.empty() || text.front() < '0' || text.front() > '9') throw std::invalid_argument("missing octave");
  const int octave = text.front() - '0';
  text.remove_prefix(1);
  return 12 * (octave + 1) + pc;
}

int TakeDuration(std::string_view& text) {
  static const std::map<char, int> lengths{
      {'w', kWhole}, {'h', kHalf}, {'q', kQuarter}, {'e', kEighth}, {'s', kSixteenth}};
  if (text.empty() || !lengths.contains(text.front())) throw std::invalid_argument("missing duration");
  int length = lengths.at(text.front());
  text.remove_prefix(1);
  if (!text.empty() && text.front() == '.') {
    length += length / 2;
    text.remove_prefix(1);
  }
  return length;
}

std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  while (true) {
    const auto at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  for (std::string_view part : Split(text, ' '))
    if (!part.empty()) words.push_back(part);
  return words;
}

const int kGraceLength = kSixteenth / 2;

}  // namespace

Chord ParseChord(std::string_view symbol) {
  static const std::map<std::string_view, std::vector<int>> qualities{
      {"", {4, 0, 7}},        {"m", {3, 0, 7}},    {"7", {4, 10, 0, 7}}, {"maj7", {4, 11, 0, 7}},
      {"m7", {3, 10, 0, 7}},  {"sus2", {2, 0, 7}}, {"sus4", {5, 0, 7}},  {"7sus4", {5, 10, 0, 7}},
      {"add9", {4, 2, 0, 7}}, {"6", {4, 9, 0, 7}},
  };
  const std::string_view whole = symbol;
  Chord chord;
  chord.name = whole;
  chord.root = TakePitchClass(symbol);
  const auto slash = symbol.find('/');
  const auto quality = qualities.find(symbol.substr(0, slash));
  if (quality == qualities.end()) throw std::invalid_argument("unknown chord: " + std::string(whole));
  chord.tones = quality->second;
  chord.bass = chord.root;
  if (slash != std::string_view::npos) {
    std::string_view bass = symbol.substr(slash + 1);
    chord.bass = TakePitchClass(bass);
  }
  return chord;
}

std::vector<ChordSpan> ParseProgression(std::string_view text, int barTicks) {
  std::vector<ChordSpan> spans;
  int barStart = 0;
  for (std::string_view bar : Split(text, '|')) {
    const auto symbols = Words(bar);
    if (symbols.empty()) throw std::invalid_argument("empty bar in progression");
    const int length = barTicks / static_cast<int>(symbols.size());
    for (std::size_t i = 0; i < symbols.size(); ++i)
      spans.push_back({barStart + static_cast<int>(i) * length, length, ParseChord(symbols[i])});
    barStart += barTicks;
  }
  return spans;
}

Melody ParseMelody(std::string_view text, int barTicks) {
  std::vector<MelodyNote> notes;
  int tick = 0;
  for (std::string_view bar : Split(text, '|')) {
    if (tick % barTicks != 0)
      throw std::invalid_argument("a bar ends off its bar line at tick " + std::to_string(tick));
    for (std::string_view token : Words(bar)) {
      if (token.front() == 'r') {
        token.remove_prefix(1);
        tick += TakeDuration(token);
        continue;
      }
      int graceKey = -1;
      if (token.front() == '(') {
        token.remove_prefix(1);
        graceKey = TakeKey(token);
        if (token.empty() || token.front() != ')') throw std::invalid_argument("unclosed grace note");
        token.remove_prefix(1);
      }
      const int key = TakeKey(token);
      const int length = TakeDuration(token);
      if (!token.empty()) throw std::invalid_argument("trailing text in a melody token");
      if (graceKey >= 0) {
        notes.push_back({tick, kGraceLength, graceKey, true});
        notes.push_back({tick + kGraceLength, length - kGraceLength, key, false});
      } else {
        notes.push_back({tick, length, key, false});
      }
      tick += length;
    }
  }
  return {notes, tick};
}

int KeyAtOrAbove(int pitchClass, int low) { return low + ((pitchClass - low) % 12 + 12) % 12; }

namespace {

bool HoldsEssentialTones(const std::vector<int>& voicing, const Chord& chord) {
  const std::size_t needed = std::min(voicing.size(), chord.tones.size());
  for (std::size_t i = 0; i < needed; ++i) {
    const int pc = (chord.root + chord.tones[i]) % 12;
    if (std::none_of(voicing.begin(), voicing.end(), [pc](int key) { return key % 12 == pc; })) return false;
  }
  return true;
}

int Distance(const std::vector<int>& voicing, const std::vector<int>& previous, int centre) {
  int cost = 0;
  for (std::size_t i = 0; i < voicing.size(); ++i)
    cost += std::abs(voicing[i] - (previous.empty() ? centre : previous[i]));
  return cost;
}

// Every ascending choice of `count` keys from `keys`, handed to `visit`.
template <typename Visit>
void ForEachCombination(const std::vector<int>& keys, std::size_t count, std::vector<int>& chosen, std::size_t from,
                        Visit&& visit) {
  if (chosen.size() == count) {
    visit(chosen);
    return;
  }
  for (std::size_t i = from; i < keys.size(); ++i) {
    chosen.push_back(keys[i]);
    ForEachCombination(keys, count, chosen, i + 1, visit);
    chosen.pop_back();
  }
}

}  // namespace

std::vector<int> VoiceLead(const std::vector<int>& previous, const Chord& chord, int voices, int low, int high) {
  std::vector<int> candidates;
  for (int key = low; key <= high; ++key)
    for (int tone : chord.tones)
      if (key % 12 == (chord.root + tone) % 12) candidates.push_back(key);
  const bool comparable = previous.size() == static_cast<std::size_t>(voices);
  const std::vector<int> reference = comparable ? previous : std::vector<int>{};
  std::vector<int> best;
  int bestCost = std::numeric_limits<int>::max();
  std::vector<int> chosen;
  ForEachCombination(candidates, static_cast<std::size_t>(voices), chosen, 0, [&](const std::vector<int>& voicing) {
    if (!HoldsEssentialTones(voicing, chord)) return;
    const int cost = Distance(voicing, reference, (low + high) / 2);
    if (cost < bestCost) {
      bestCost = cost;
      best = voicing;
    }
  });
  if (best.empty()) throw std::invalid_argument("no voicing fits the range");
  return best;
}
