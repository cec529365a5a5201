#include "smf.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <stdexcept>

namespace {

using Bytes = std::vector<std::uint8_t>;

void AppendVariableLength(Bytes& out, std::uint32_t value) {
  Bytes groups{static_cast<std::uint8_t>(value & 0x7F)};
  while (value >>= 7) groups.push_back(static_cast<std::uint8_t>(0x80 | (value & 0x7F)));
  out.insert(out.end(), groups.rbegin(), groups.rend());
}

void AppendBigEndian(Bytes& out, std::uint32_t value, int byteCount) {
  for (int shift = 8 * (byteCount - 1); shift >= 0; shift -= 8)
    out.push_back(static_cast<std::uint8_t>(value >> shift));
}

std::uint8_t DataByte(int value) { return static_cast<std::uint8_t>(std::clamp(value, 0, 127)); }

Bytes Chunk(const char (&type)[5], const Bytes& body) {
  Bytes out(type, type + 4);
  AppendBigEndian(out, static_cast<std::uint32_t>(body.size()), 4);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

}  // namespace

Track::Track(std::string name, int channel) : channel_(channel) { meta(0, 0x03, Bytes(name.begin(), name.end())); }

void Track::note(int tick, int length, int key, int velocity) {
  if (length > 0 && key >= 0 && key <= 127) notes_.push_back({tick, length, key, std::clamp(velocity, 1, 127)});
}

void Track::program(int tick, int program) {
  add(tick, Rank::Control, {static_cast<std::uint8_t>(0xC0 | channel_), DataByte(program)});
}

void Track::controller(int tick, int number, int value) {
  add(tick, Rank::Control, {static_cast<std::uint8_t>(0xB0 | channel_), DataByte(number), DataByte(value)});
}

void Track::tempo(int tick, double quarterNotesPerMinute) {
  Bytes data;
  AppendBigEndian(data, static_cast<std::uint32_t>(std::lround(60'000'000.0 / quarterNotesPerMinute)), 3);
  meta(tick, 0x51, data);
}

void Track::timeSignature(int tick, int numerator, int denominatorPower) {
  // A click on every beat of the written unit: 96 MIDI clocks per whole note.
  const int clocksPerClick = 96 >> denominatorPower;
  meta(tick, 0x58, {DataByte(numerator), DataByte(denominatorPower), DataByte(clocksPerClick), 8});
}

void Track::keySignature(int tick, int sharps, bool minor) {
  meta(tick, 0x59, {static_cast<std::uint8_t>(static_cast<std::int8_t>(sharps)), static_cast<std::uint8_t>(minor)});
}

void Track::add(int tick, Rank rank, Bytes bytes) { events_.push_back({tick, rank, std::move(bytes)}); }

void Track::meta(int tick, std::uint8_t type, Bytes data) {
  Bytes bytes{0xFF, type};
  AppendVariableLength(bytes, static_cast<std::uint32_t>(data.size()));
  bytes.insert(bytes.end(), data.begin(), data.end());
  add(tick, Rank::Meta, std::move(bytes));
}

// A MIDI note-off ends every sounding note of its key, so a note struck again
// while still ringing has to end where the new one begins.
std::vector<Track::Note> Track::notesWithoutOverlaps() const {
  std::vector<Note> notes = notes_;
  std::stable_sort(notes.begin(), notes.end(), [](const Note& a, const Note& b) { return a.tick < b.tick; });
  std::map<int, Note*> ringing;
  for (Note& n : notes) {
    auto it = ringing.find(n.key);
    if (it != ringing.end() && it->second->tick + it->second->length > n.tick)
      it->second->length = n.tick - it->second->tick;
    ringing[n.key] = &n;
  }
  std::erase_if(notes, [](const Note& n) { return n.length <= 0; });
  return notes;
}

std::vector<Track::Event> Track::sortedEvents() const {
  std::vector<Event> events = events_;
  for (const Note& n : notesWithoutOverlaps()) {
    const auto status = static_cast<std::uint8_t>(channel_);
    events.push_back(
        {n.tick, Rank::NoteOn, {static_cast<std::uint8_t>(0x90 | status), DataByte(n.key), DataByte(n.velocity)}});
    events.push_back(
        {n.tick + n.length, Rank::NoteOff, {static_cast<std::uint8_t>(0x80 | status), DataByte(n.key), 64}});
  }
  std::stable_sort(events.begin(), events.end(),
                   [](const Event& a, const Event& b) { return a.tick != b.tick ? a.tick < b.tick : a.rank < b.rank; });
  return events;
}

std::vector<std::uint8_t> Track::chunk() const {
  Bytes body;
  int previousTick = 0;
  for (const Event& e : sortedEvents()) {
    AppendVariableLength(body, static_cast<std::uint32_t>(e.tick - previousTick));
    body.insert(body.end(), e.bytes.begin(), e.bytes.end());
    previousTick = e.tick;
  }
  body.insert(body.end(), {0x00, 0xFF, 0x2F, 0x00});
  return Chunk("MTrk", body);
}

void WriteMidiFile(const std::filesystem::path& file, const std::vector<Track>& tracks) {
  Bytes header;
  AppendBigEndian(header, 1, 2);
  AppendBigEndian(header, static_cast<std::uint32_t>(tracks.size()), 2);
  AppendBigEndian(header, kTicksPerQuarter, 2);
  Bytes out = Chunk("MThd", header);
  for (const Track& t : tracks) {
    const Bytes chunk = t.chunk();
    out.insert(out.end(), chunk.begin(), chunk.end());
  }
  std::ofstream stream(file, std::ios::binary | std::ios::trunc);
  stream.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
  if (!stream) throw std::runtime_error("cannot write " + file.string());
}
