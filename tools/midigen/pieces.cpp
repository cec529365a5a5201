#include "pieces.h"

#include <map>
#include <stdexcept>

namespace {

int TickOfBar(const Piece& piece, int bar) { return bar * piece.barTicks(); }

}  // namespace

Piece ComposeMorningArpeggios() {
  Piece piece("Quorvane 01 - Morning Arpeggios", 80, {4, 2}, 0, false);
  const int bar = piece.barTicks();
  Score score = ParseScore(
      {
          {"C | F/C", "rw | rw"},
          // A falling line over a falling bass.
          {"C | G/B | Am | Em/G | F | C/E | Dm7 | G7",
           "E5h. D5q | D5h G4h | C5h. B4q | B4h G4h | A4q C5q F5q E5q | E5h G4q C5q | D5q F5q A5q G5q | G5h F5q D5q"},
          {"Am | F | C | G | Am | F | Dm7 | Gsus4 G",
           "E5q A5q G5q E5q | F5h. C5q | E5q G5q E5q C5q | D5h. B4q | C5q E5q A5q G5q | A5h F5h | F5q E5q D5q A4q | "
           "C5h B4h"},
          {"C | G/B | Am | Em/G | F | C/E | Dm7 | G7",
           "G5q. F5e E5q C5q | D5q. C5e B4q G4q | C5q. B4e A4q E5q | B4h. G4q | A4q C5q F5q A5q | G5h E5q C5q | "
           "F5q E5q D5q C5q | B4q D5q G5q F5q"},
          {"C | F/C | C", "E5h. D5q | C5h. A4q | C5w"},
      },
      bar);
  score.ringOn(bar);
  const int introEnd = TickOfBar(piece, 2);
  const int closing = TickOfBar(piece, 26);

  Track& left = piece.addPart("Piano left hand", 0, {104, 54, 50});
  const Dynamics accompaniment{.base = 52,
                               .swell = 10,
                               .phraseTicks = 4 * bar,
                               .firstPhraseTick = introEnd,
                               .lifts = {{TickOfBar(piece, 10), 4}, {closing, -4}}};
  std::vector<int> upper;
  for (std::size_t i = 0; i + 1 < score.chords.size(); ++i) {
    const ChordSpan& span = score.chords[i];
    upper = VoiceLead(upper, span.chord, 3, 52, 67);
    const std::vector<int> ladder{KeyAtOrAbove(span.chord.bass, 40), upper[0], upper[1], upper[2]};
    PlayPattern(left, span, ladder, {0, 1, 2, 3, 2, 1, 2, 3}, kEighth, accompaniment, 6);
  }
  const ChordSpan& last = score.chords.back();
  RollChord(left, last.tick, {36, 43, 48, 52, 55, 60}, score.endTick(), 60, 36);

  Track& right = piece.addPart("Piano right hand", 0, {116, 74, 50});
  PlayMelody(right, score.melody,
             {.base = 74,
              .swell = 12,
              .phraseTicks = 4 * bar,
              .firstPhraseTick = introEnd,
              .lifts = {{TickOfBar(piece, 10), 5}, {closing, -6}}});
  piece.ritardando(closing, TickOfBar(piece, 29), 60);
  return piece;
}

Piece ComposeEveningStrings() {
  Piece piece("Quorvane 02 - Evening Strings", 68, {4, 2}, -1, false);
  const int bar = piece.barTicks();
  Score score = ParseScore(
      {
          {"F | Bb/F", "rw | rw"},
          {"F | Dm | Bb | C | F | Am | Bb | C",
           "A4h C5h | D5h. C5q | D5h F5h | E5w | F5h C5h | E5h. D5q | D5h Bb4h | C5w"},
          // The middle climbs higher and leans on sevenths and suspensions.
          {"Dm | Bb | F | C | Dm | Gm7 | Bbmaj7 | Csus4 C",
           "F5h. E5q | D5h F5h | A5h. G5q | G5h E5h | F5h D5h | D5h. F5q | A5h F5h | F5h E5h"},
          {"F | Dm | Bb | C | F | Am | Bb C7 | F",
           "A4h C5h | D5h. C5q | D5h F5h | E5w | F5h C5h | E5h. D5q | D5h E5h | F5w"},
          {"Bb/F | F", "D5w | C5w"},
      },
      bar);
  score.ringOn(bar);
  const int introEnd = TickOfBar(piece, 2);

  Track& strings = piece.addPart("Strings", 49, {92, 60, 72, 20});
  const Dynamics padTouch{.base = 54, .swell = 6, .phraseTicks = 4 * bar};
  std::vector<int> voices;
  for (const ChordSpan& span : score.chords) {
    voices = VoiceLead(voices, span.chord, 3, 53, 69);
    strings.note(span.tick, span.length, KeyAtOrAbove(span.chord.bass, 41), padTouch.velocity(span.tick, 0) + 4);
    for (int key : voices) strings.note(span.tick, span.length, key, padTouch.velocity(span.tick, key));
  }
  SwellExpression(strings, 0, score.endTick(), 4 * bar, 84, 120);

  Track& violin = piece.addPart("Violin", 40, {80, 70, 64});
  PlayMelody(violin, score.melody,
             {.base = 64,
              .swell = 10,
              .phraseTicks = 4 * bar,
              .firstPhraseTick = introEnd,
              .lifts = {{TickOfBar(piece, 10), 6}, {TickOfBar(piece, 18), 0}}});
  piece.ritardando(TickOfBar(piece, 26), TickOfBar(piece, 28), 54);
  return piece;
}

Piece ComposeGardenWaltz() {
  Piece piece("Quorvane 03 - Garden Waltz", 120, {3, 2}, 1, false);
  const int bar = piece.barTicks();
  const Section theme{"G | Em | Am | D7 | G | Em | A7 | D7 | G | G7 | C | Cm | G/D | D7 | G | G",
                      "B4q C5q D5q | G5h E5q | A4q B4q C5q | F#5h D5q | B4q C5q D5q | G5q A5q B5q | A5h G5q | F#5h. | "
                      "G5h D5q | F5h D5q | E5h G5q | Eb5h C5q | D5h B4q | C5h A4q | G4h. | rh D5q"};
  Score score = ParseScore(
      {
          {"G | Em | Am | D7", "rh. | rh. | rh. | rh."},
          theme,
          {"C | C | G7 | G7 | G7 | G7 | C | C | F | F | C | A7 | Dm | G7 | C | D7",
           "E5h G5q | E5h. | D5h F5q | D5h. | B4q C5q D5q | F5h D5q | E5q D5q C5q | G4h. | "
           "A4h C5q | F5h. | E5q G5q E5q | C#5h E5q | D5h F5q | F5h D5q | C5h. | C5h A4q"},
          theme,
          {"G | C/G | G | G", "D5h. | E5h. | D5h B4q | G4h."},
      },
      bar);
  score.ringOn(bar);
  const int introEnd = TickOfBar(piece, 4);
  const int middle = TickOfBar(piece, 20);
  const int reprise = TickOfBar(piece, 36);
  const int coda = TickOfBar(piece, 52);

  Track& clarinet = piece.addPart("Clarinet", 71, {90, 72, 56});
  PlayMelody(clarinet, score.melody,
             {.base = 62,
              .swell = 10,
              .phraseTicks = 8 * bar,
              .firstPhraseTick = introEnd,
              .lifts = {{middle, 6}, {reprise, 0}, {coda, -6}}});

  // Oom-pah-pah: the bass on the downbeat, the chord on the two light beats.
  Track& pizzicato = piece.addPart("Pizzicato strings", 45, {100, 52, 46});
  const Dynamics bassTouch{.base = 58, .swell = 8, .phraseTicks = 8 * bar, .lifts = {{coda, -6}}};
  const Dynamics chordTouch{.base = 44, .swell = 8, .phraseTicks = 8 * bar, .lifts = {{coda, -6}}};
  std::vector<int> voices;
  const Chord* previous = nullptr;
  for (const ChordSpan& span : score.chords) {
    // A chord held for another bar swaps its bass to the fifth, as a waltz bass walks.
    const bool repeated = previous && *previous == span.chord;
    const int bass = KeyAtOrAbove(repeated ? (span.chord.root + 7) % 12 : span.chord.bass, 43);
    pizzicato.note(span.tick, kQuarter, bass, bassTouch.velocity(span.tick, bass));
    voices = VoiceLead(voices, span.chord, 3, 55, 71);
    for (int beat = 1; beat < 3; ++beat)
      for (int key : voices) {
        const int tick = span.tick + beat * kQuarter;
        pizzicato.note(tick, kQuarter, key, chordTouch.velocity(tick, key));
      }
    previous = &span.chord;
  }

  // Sustained strings warm the middle section and the return.
  Track& pad = piece.addPart("String pad", 48, {64, 76, 72});
  std::vector<int> padVoices;
  for (const ChordSpan& span : score.chords) {
    if (span.tick < middle || span.tick >= coda) continue;
    padVoices = VoiceLead(padVoices, span.chord, 3, 55, 71);
    for (int key : padVoices) pad.note(span.tick, span.length, key, 44);
  }
  SwellExpression(pad, middle, coda, 8 * bar, 70, 112);
  piece.ritardando(coda, TickOfBar(piece, 56), 92);
  return piece;
}

Piece ComposeMountainStream() {
  Piece piece("Quorvane 04 - Mountain Stream", 72, {4, 2}, 2, false);
  const int bar = piece.barTicks();
  const std::vector<int> pentatonic{2, 4, 6, 9, 11};  // D E F# A B
  // Graces from the neighbouring scale tone, as a bamboo flute slides into its notes.
  const Section theme{"D | Bm | Em7 | Asus4 A | D | Bm | Em7 A | D",
                      "(B5)A5q. B5e A5q F#5q | E5q F#5e E5e D5h | E5h. B4e D5e | (F#5)E5w | A5q. B5e D6q B5q | "
                      "A5q F#5e E5e F#5h | E5q D5e B4e A4q B4q | (E5)D5w"};
  Score score = ParseScore(
      {
          {"D | D", "rw | rw"},
          theme,
          {"Bm | Gmaj7 | Asus4 A | D | Bm | Em7 | Gmaj7 | Asus4 A",
           "(A5)B5h. A5e B5e | D6q B5q A5h | E5q. F#5e A5q E5q | (E5)F#5w | F#5q. A5e B5q D6q | B5h A5q F#5q | "
           "D5q E5q F#5q A5q | (F#5)E5w"},
          theme,
          {"D | D", "rw | rw"},
      },
      bar);
  score.ringOn(bar);
  const int introEnd = TickOfBar(piece, 2);
  const int middle = TickOfBar(piece, 10);
  const int close = TickOfBar(piece, 26);

  // Koto: rolling fifths and octaves over two octaves, left to ring like open strings.
  Track& koto = piece.addPart("Koto", 107, {100, 50, 62});
  const Dynamics kotoTouch{.base = 50,
                           .swell = 10,
                           .phraseTicks = 4 * bar,
                           .firstPhraseTick = introEnd,
                           .lifts = {{middle, 4}, {close, -4}}};
  for (std::size_t i = 0; i + 1 < score.chords.size(); ++i) {
    const ChordSpan& span = score.chords[i];
    const int root = KeyAtOrAbove(span.chord.root, 38);
    const int colour = root + 12 + span.chord.tones.front();
    PlayPattern(koto, span, {root, root + 7, root + 12, colour, root + 19}, {0, 1, 2, 3, 4, 3, 2, 1}, kEighth,
                kotoTouch, 8);
  }
  const std::vector<int> sweep = ScaleKeys(pentatonic, 62, 86);
  const int sweepStep = 40;
  Glissando(koto, 0, sweep, sweepStep, kHalf, 46);
  Glissando(koto, middle - static_cast<int>(sweep.size()) * sweepStep, sweep, sweepStep, kHalf, 50);
  const ChordSpan& last = score.chords.back();
  Glissando(koto, last.tick, std::vector<int>(sweep.rbegin(), sweep.rend()), 50, kHalf, 44);
  RollChord(koto, last.tick + kHalf, {38, 45, 50, 57, 62}, score.endTick(), 52, 30);

  Track& flute = piece.addPart("Flute", 73, {86, 78, 70});
  PlayMelody(flute, score.melody,
             {.base = 60,
              .swell = 12,
              .phraseTicks = 4 * bar,
              .firstPhraseTick = introEnd,
              .lifts = {{middle, 6}, {TickOfBar(piece, 18), 0}}});

  // Open fifths only underneath: no third to pull the mode towards the West.
  Track& drone = piece.addPart("String drone", 49, {80, 64, 80});
  for (const ChordSpan& span : score.chords) {
    if (span.tick < introEnd) continue;
    const int root = KeyAtOrAbove(span.chord.root, 45);
    for (int key : {root, root + 7, root + 12}) drone.note(span.tick, span.length, key, 52);
  }
  SwellExpression(drone, introEnd, score.endTick(), 4 * bar, 72, 110);
  piece.ritardando(close, TickOfBar(piece, 28), 58);
  return piece;
}

Piece ComposeMusicBoxLullaby() {
  Piece piece("Quorvane 05 - Music Box Lullaby", 78, {6, 3}, 3, false);
  const int bar = piece.barTicks();
  // The answer walks its bass down the scale beneath the tune.
  const Section answer{"A | C#m/G# | F#m | A/E | D | A/C# | Bm7 E | A",
                       "E5e A5e C#6e E6q. | E6q C#6e G#5q. | A5q. C#6q. | C#6e B5e C#6e A5q. | F#5e A5e D6e F#6q. | "
                       "C#6q. A5q B5e | D6e C#6e B5e G#5q. | A5h."};
  Score score = ParseScore(
      {
          {"A | D/A", "rh. | rh."},
          {"A | F#m | D | E | A | F#m | Bm7 | E",
           "E5e A5e C#6e E6q. | C#6e B5e A5e F#5q. | D5e F#5e A5e D6q. | B5e C#6e B5e G#5q. | E5e A5e C#6e E6q. | "
           "C#6q. A5q F#5e | D6e C#6e B5e A5q. | B5h."},
          answer,
          {"D | E | C#m | F#m | D | E | Bm7 | Esus4 E",
           "F#5q A5e D6q. | E6q D6e B5q. | C#6q B5e G#5q. | A5q. F#5q. | F#5e A5e D6e A5q. | G#5e B5e E6e B5q. | "
           "D6q C#6e B5q. | A5q. G#5q."},
          answer,
          {"D/A | A", "F#6q. D6q. | C#6h."},
      },
      bar);
  score.ringOn(bar);
  const int introEnd = TickOfBar(piece, 2);
  const int close = TickOfBar(piece, 34);

  Track& musicBox = piece.addPart("Music box", 10, {104, 70, 70});
  PlayMelody(musicBox, score.melody,
             {.base = 70,
              .swell = 10,
              .phraseTicks = 4 * bar,
              .firstPhraseTick = introEnd,
              .lifts = {{TickOfBar(piece, 18), 5}, {TickOfBar(piece, 26), 0}, {close, -6}}});

  Track& celesta = piece.addPart("Celesta", 8, {104, 56, 64});
  const Dynamics celestaTouch{
      .base = 54, .swell = 8, .phraseTicks = 4 * bar, .firstPhraseTick = introEnd, .lifts = {{close, -4}}};
  std::vector<int> voices;
  for (const ChordSpan& span : score.chords) {
    voices = VoiceLead(voices, span.chord, 3, 57, 73);
    const std::vector<int> ladder{KeyAtOrAbove(span.chord.bass, 45), voices[0], voices[1], voices[2]};
    PlayPattern(celesta, span, ladder, {0, 1, 2, 3, 2, 1}, kEighth, celestaTouch, 6);
  }

  Track& pad = piece.addPart("Warm pad", 89, {72, 64, 80, 30});
  std::vector<int> padVoices;
  for (const ChordSpan& span : score.chords) {
    padVoices = VoiceLead(padVoices, span.chord, 3, 52, 69);
    for (int key : padVoices) pad.note(span.tick, span.length, key, 46);
  }
  SwellExpression(pad, 0, score.endTick(), 4 * bar, 70, 110);
  piece.ritardando(close, TickOfBar(piece, 36), 62);
  return piece;
}

namespace {

// Open-position shapes, lowest string first, as a guitarist's left hand would hold them.
const std::vector<int>& GuitarShape(const std::string& chord) {
  static const std::map<std::string, std::vector<int>> shapes{
      {"Em", {40, 47, 52, 55, 59, 64}}, {"Cmaj7", {48, 52, 55, 59, 64}}, {"C", {48, 52, 55, 60, 64}},
      {"G", {43, 47, 50, 55, 62, 67}},  {"D", {50, 57, 62, 66}},         {"Dsus4", {50, 57, 62, 67}},
      {"Am7", {45, 52, 55, 60, 64}},    {"B7", {47, 51, 57, 59, 66}},
  };
  const auto shape = shapes.find(chord);
  if (shape == shapes.end()) throw std::invalid_argument("no guitar shape for " + chord);
  return shape->second;
}

// Thumb on the bass, fingers on the three highest strings, the thumb moving to the next string at mid-bar.
std::vector<int> FingerpickingOrder(const std::vector<int>& shape) {
  const int top = static_cast<int>(shape.size()) - 1;
  return {0, top - 2, top - 1, top, 1, top - 2, top - 1, top - 2};
}

}  // namespace

Piece ComposeQuietGuitar() {
  Piece piece("Quorvane 06 - Quiet Guitar", 70, {4, 2}, 1, true);
  const int bar = piece.barTicks();
  const std::string_view verseChords = "Em | C | G | D | Em | C";
  const std::string_view verseTune =
      "E5q. F#5e G5h | G5q. F#5e E5h | D5q. E5e D5q B4q | A4h. rq | E5q. F#5e G5q B5q | A5q G5q E5h";
  Score score = ParseScore(
      {
          {"Em | Cmaj7", "rw | rw"},
          {verseChords, verseTune},
          {"Am7 | B7", "C5q. D5e E5q G5q | F#5h D#5h"},
          {"C | G | D | Em | C | G | Am7 | Dsus4 D",
           "G5h. E5q | D5h B4q D5q | A5h. F#5q | G5w | E5q G5q C6q B5q | B5h. A5q | G5q E5q C5q E5q | G5h F#5h"},
          {verseChords, verseTune},
          {"Am7 B7 | Em", "C5h D#5h | E5w"},
          {"Cmaj7 | Em", "rw | rw"},
      },
      bar);
  score.ringOn(bar);
  const int introEnd = TickOfBar(piece, 2);
  const int chorus = TickOfBar(piece, 10);
  const int lastVerse = TickOfBar(piece, 18);
  const int outro = TickOfBar(piece, 26);

  Track& guitar = piece.addPart("Nylon guitar", 24, {100, 58, 56});
  const Dynamics pickingTouch{.base = 48,
                              .swell = 8,
                              .phraseTicks = 4 * bar,
                              .firstPhraseTick = introEnd,
                              .lifts = {{chorus, 5}, {lastVerse, 0}, {outro, -4}}};
  for (std::size_t i = 0; i + 1 < score.chords.size(); ++i) {
    const ChordSpan& span = score.chords[i];
    const std::vector<int>& shape = GuitarShape(span.chord.name);
    PlayPattern(guitar, span, shape, FingerpickingOrder(shape), kEighth, pickingTouch, 8);
  }
  const ChordSpan& last = score.chords.back();
  RollChord(guitar, last.tick, GuitarShape(last.chord.name), score.endTick(), 54, 70);

  Track& lead = piece.addPart("Nylon guitar melody", 24, {114, 72, 62});
  PlayMelody(lead, score.melody,
             {.base = 74,
              .swell = 10,
              .phraseTicks = 4 * bar,
              .firstPhraseTick = introEnd,
              .lifts = {{chorus, 5}, {lastVerse, 0}}});

  Track& bass = piece.addPart("Bass", 32, {84, 64, 36});
  const Dynamics bassTouch{.base = 56, .swell = 6, .phraseTicks = 4 * bar, .firstPhraseTick = introEnd};
  for (const ChordSpan& span : score.chords) {
    if (span.tick < introEnd) continue;
    const int key = KeyAtOrAbove(span.chord.bass, 31);
    bass.note(span.tick, span.length - kSixteenth, key, bassTouch.velocity(span.tick, key));
  }

  // Strings join for the chorus and stay through the last verse.
  Track& strings = piece.addPart("Strings", 48, {66, 70, 76});
  std::vector<int> voices;
  for (const ChordSpan& span : score.chords) {
    if (span.tick < chorus || span.tick >= outro) continue;
    voices = VoiceLead(voices, span.chord, 3, 52, 67);
    for (int key : voices) strings.note(span.tick, span.length, key, 42);
  }
  SwellExpression(strings, chorus, outro, 4 * bar, 64, 108);
  piece.ritardando(outro, TickOfBar(piece, 28), 58);
  return piece;
}
