#include "program_files.h"
#include "shell/settings/music_player.h"

#include <fluidsynth.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <vector>

using Outcome = MusicPlayer::Outcome;

namespace {

// ---- Reading Standard MIDI Files, independently of the tool that writes ours ----

struct MidiSummary {
  int format = -1;
  int tracks = 0;
  int notes = 0;
  int programChanges = 0;
  int tempoChanges = 0;
  int hangingNotes = 0;
  int tracksWithoutEnd = 0;
  double seconds = 0;
};

class ByteReader {
 public:
  ByteReader(const QByteArray& data, qsizetype from, qsizetype to) : data_(data), at_(from), end_(to) {}
  bool atEnd() const { return at_ >= end_; }
  qsizetype position() const { return at_; }
  quint8 byte() {
    if (at_ >= end_) throw std::runtime_error("runs past its chunk");
    return static_cast<quint8>(data_[at_++]);
  }
  quint8 peek() const {
    if (at_ >= end_) throw std::runtime_error("runs past its chunk");
    return static_cast<quint8>(data_[at_]);
  }
  quint32 bigEndian(int bytes) {
    quint32 value = 0;
    for (int i = 0; i < bytes; ++i) value = value << 8 | byte();
    return value;
  }
  quint32 variableLength() {
    quint32 value = 0;
    for (int i = 0; i < 4; ++i) {
      const quint8 b = byte();
      value = value << 7 | (b & 0x7F);
      if (!(b & 0x80)) return value;
    }
    throw std::runtime_error("variable-length number longer than four bytes");
  }
  void skip(quint32 count) {
    if (count > end_ - at_) throw std::runtime_error("runs past its chunk");
    at_ += count;
  }
  QByteArray take(quint32 count) {
    const qsizetype from = at_;
    skip(count);
    return data_.mid(from, count);
  }

 private:
  const QByteArray& data_;
  qsizetype at_;
  qsizetype end_;
};

struct TrackReading {
  quint32 endTick = 0;
  std::map<quint32, quint32> tempos;  // tick → microseconds per quarter note
};

// One MTrk body, with running status; counts into `summary`.
TrackReading ReadTrack(ByteReader& in, MidiSummary& summary) {
  TrackReading track;
  std::map<int, int> sounding;  // (channel << 8 | key) → notes on
  quint32 tick = 0;
  quint8 status = 0;
  bool ended = false;
  while (!in.atEnd() && !ended) {
    tick += in.variableLength();
    if (in.peek() & 0x80) status = in.byte();
    if (status == 0xFF) {
      const quint8 type = in.byte();
      const QByteArray data = in.take(in.variableLength());
      if (type == 0x51 && data.size() == 3) {
        track.tempos[tick] =
            static_cast<quint8>(data[0]) << 16 | static_cast<quint8>(data[1]) << 8 | static_cast<quint8>(data[2]);
        ++summary.tempoChanges;
      }
      ended = type == 0x2F;
      status = 0;
    } else if (status == 0xF0 || status == 0xF7) {
      in.skip(in.variableLength());
      status = 0;
    } else if (status >= 0x80) {
      const int kind = status & 0xF0;
      const int note = (status & 0x0F) << 8 | in.byte();
      const int second = kind == 0xC0 || kind == 0xD0 ? 0 : in.byte();
      if (kind == 0x90 && second > 0) {
        ++sounding[note];
        ++summary.notes;
      } else if (kind == 0x80 || kind == 0x90) {
        if (sounding[note] > 0) --sounding[note];
      }
      if (kind == 0xC0) ++summary.programChanges;
    } else {
      throw std::runtime_error("data byte without a status");
    }
  }
  if (!ended) ++summary.tracksWithoutEnd;
  for (const auto& [note, count] : sounding) summary.hangingNotes += count;
  track.endTick = tick;
  return track;
}

double Seconds(quint32 endTick, const std::map<quint32, quint32>& tempos, int ticksPerQuarter) {
  double seconds = 0;
  quint32 fromTick = 0;
  double microsecondsPerQuarter = 500000;  // 120 bpm until told otherwise
  for (const auto& [tick, tempo] : tempos) {
    if (tick > endTick) break;
    seconds += (tick - fromTick) * microsecondsPerQuarter / ticksPerQuarter / 1e6;
    fromTick = tick;
    microsecondsPerQuarter = tempo;
  }
  return seconds + (endTick - fromTick) * microsecondsPerQuarter / ticksPerQuarter / 1e6;
}

MidiSummary SummarizeMidi(const QByteArray& data) {
  ByteReader file(data, 0, data.size());
  if (file.take(4) != "MThd" || file.bigEndian(4) != 6) throw std::runtime_error("no MThd header");
  MidiSummary summary;
  summary.format = static_cast<int>(file.bigEndian(2));
  const int trackCount = static_cast<int>(file.bigEndian(2));
  const int division = static_cast<int>(file.bigEndian(2));
  if (division <= 0 || division >= 0x8000) throw std::runtime_error("division is not in ticks per quarter note");
  quint32 endTick = 0;
  std::map<quint32, quint32> tempos;
  for (int t = 0; t < trackCount; ++t) {
    if (file.take(4) != "MTrk") throw std::runtime_error("missing MTrk chunk");
    const quint32 length = file.bigEndian(4);
    ByteReader body(data, file.position(), file.position() + length);
    file.skip(length);
    const TrackReading track = ReadTrack(body, summary);
    if (!body.atEnd()) throw std::runtime_error("bytes after end-of-track");
    endTick = std::max(endTick, track.endTick);
    tempos.insert(track.tempos.begin(), track.tempos.end());
    ++summary.tracks;
  }
  if (!file.atEnd()) throw std::runtime_error("bytes after the last track");
  summary.seconds = Seconds(endTick, tempos, division);
  return summary;
}

// ---- Where the music lives ----

// The pieces the build lays beside the program.
QString SoundFolder() {
  const QString folder = ProgramFilesDir() + QStringLiteral("/sound");
  return QFileInfo::exists(folder + QStringLiteral("/乐曲01.mid")) ? folder : QString();
}

QString PiecePath(const QString& name) { return SoundFolder() + QLatin1Char('/') + name + QStringLiteral(".mid"); }

// One quarter note at 120 bpm: a piece that ends within a second.
QByteArray ShortMidi() {
  return QByteArray::fromHex(
      "4d546864000000060000000101e0"
      "4d54726b00000010"
      "00c000"
      "00903c50"
      "8360803c40"
      "00ff2f00");
}

QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& content) {
  const QString path = dir.filePath(name);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) return {};
  return path;
}

struct Unplayable {
  const char* what;
  QString path;
};

// Files the player must refuse: nothing there, nothing of MIDI in it.
std::vector<Unplayable> UnplayableFiles(const QTemporaryDir& dir) {
  return {
      {"missing file", dir.filePath(QStringLiteral("没有这个文件.mid"))},
      {"empty name", QString()},
      {"folder", dir.path()},
      {"empty file", WriteFile(dir, QStringLiteral("empty.mid"), {})},
      {"text file", WriteFile(dir, QStringLiteral("notes.mid"), "MIDI music, honestly")},
      {"RIFF wave", WriteFile(dir, QStringLiteral("wave.mid"), QByteArray("RIFF\x24\0\0\0WAVEfmt ", 16))},
  };
}

// Largest sample magnitude of a 16-bit PCM wave file, or -1 when it holds no data chunk.
int PeakOfWave(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return -1;
  const QByteArray wave = file.readAll();
  const qsizetype data = wave.indexOf("data", 12);
  if (data < 0) return -1;
  int peak = 0;
  for (qsizetype at = data + 8; at + 1 < wave.size(); at += 2) {
    const auto sample = static_cast<qint16>(static_cast<quint8>(wave[at]) | static_cast<quint8>(wave[at + 1]) << 8);
    peak = std::max(peak, std::abs(static_cast<int>(sample)));
  }
  return peak;
}

}  // namespace

// ---- Volume ----

TEST(WaveVolume, PutsTheLevelOnBothChannelsAndClamps) {
  const struct {
    int level;
    quint32 value;
  } cases[] = {
      {1, 0}, {2, 0x11111111u}, {10, 9 * 0x11111111u}, {16, 0xFFFFFFFFu},
      {0, 0}, {-7, 0},          {17, 0xFFFFFFFFu},     {1000, 0xFFFFFFFFu},
  };
  for (const auto& c : cases) EXPECT_EQ(MusicPlayer::WaveVolumeValue(c.level), c.value) << c.level;
}

TEST(WaveVolume, GainIsSilentAtLevelOneAndRisesInEvenSteps) {
  EXPECT_EQ(MusicPlayer::GainOfLevel(1), 0.0f);
  const float full = MusicPlayer::GainOfLevel(16);
  EXPECT_GT(full, 0.0f);
  EXPECT_LE(full, 1.0f) << "louder than that clips when several voices sound together";
  for (int level = 2; level <= 16; ++level) {
    EXPECT_GT(MusicPlayer::GainOfLevel(level), MusicPlayer::GainOfLevel(level - 1)) << level;
    EXPECT_NEAR(MusicPlayer::GainOfLevel(level) / full, (level - 1) / 15.0, 1e-6) << level;
  }
  EXPECT_EQ(MusicPlayer::GainOfLevel(0), MusicPlayer::GainOfLevel(1));
  EXPECT_EQ(MusicPlayer::GainOfLevel(99), full);
}

TEST(MusicPlayerVolume, LevelIsClampedAndKeptBeforeAnyAudioExists) {
  MusicPlayer player;
  const QPair<int, int> cases[] = {{9, 9}, {0, 1}, {1, 1}, {16, 16}, {17, 16}, {-3, 1}, {12, 12}};
  for (const auto& [asked, kept] : cases) {
    player.setVolumeLevel(asked);
    EXPECT_EQ(player.volumeLevel(), kept) << asked;
  }
}

// ---- The committed pieces ----

TEST(MusicPieces, EachPieceIsAWellFormedMidiFileOfOneToTwoMinutes) {
  ASSERT_FALSE(SoundFolder().isEmpty()) << "no sound/ folder beside "
                                        << qPrintable(QCoreApplication::applicationDirPath());
  const QStringList names = MusicPieceNames();
  EXPECT_EQ(names.size(), 6);
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  for (const QString& name : names) {
    SCOPED_TRACE(qPrintable(name));
    const QString path = PiecePath(name);
    EXPECT_TRUE(fluid_is_midifile(QFile::encodeName(path).constData()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    MidiSummary piece;
    try {
      piece = SummarizeMidi(file.readAll());
    } catch (const std::exception& e) {
      ADD_FAILURE() << "unreadable: " << e.what();
      continue;
    }
    EXPECT_EQ(piece.format, 1);
    EXPECT_GE(piece.tracks, 3) << "a conductor track and at least two instruments";
    EXPECT_GE(piece.tempoChanges, 1);
    EXPECT_GE(piece.programChanges, piece.tracks - 1) << "every instrument chooses its sound";
    EXPECT_GT(piece.notes, 100);
    EXPECT_EQ(piece.hangingNotes, 0) << "a note never released drones on";
    EXPECT_EQ(piece.tracksWithoutEnd, 0);
    EXPECT_GE(piece.seconds, 60.0);
    EXPECT_LE(piece.seconds, 120.0);
  }
}

// ---- Playing without a sound card (this machine and CI) ----

TEST(MusicPlayerWithoutSoundCard, ReportsNoSoundCardForARealPieceAndStaysQuiet) {
  MusicPlayer player;
  if (player.hasSoundCard()) GTEST_SKIP() << "this machine has audio output";
  ASSERT_FALSE(SoundFolder().isEmpty());
  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_EQ(player.play(PiecePath(QStringLiteral("乐曲01"))), Outcome::NoSoundCard);
    EXPECT_FALSE(player.isPlaying());
  }
  player.setVolumeLevel(5);
  player.stop();
  EXPECT_FALSE(player.hasSoundCard());
  EXPECT_EQ(player.volumeLevel(), 5);
}

TEST(MusicPlayerWithoutSoundCard, UnplayableFilesReportTheMissingCardFirst) {
  MusicPlayer player;
  if (player.hasSoundCard()) GTEST_SKIP() << "this machine has audio output";
  const QTemporaryDir dir;
  for (const Unplayable& file : UnplayableFiles(dir))
    EXPECT_EQ(player.play(file.path), Outcome::NoSoundCard) << file.what;
}

// ---- Playing into a wave file: FluidSynth's file driver stands in for a sound card ----

class MusicPlayerOnFileOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    previousDir_ = QDir::currentPath();
    // The file driver writes fluidsynth.wav into the working folder.
    QDir::setCurrent(dir_.path());
    qputenv("QUORVANE_AUDIO_DRIVER", "file");
  }
  void TearDown() override {
    qunsetenv("QUORVANE_AUDIO_DRIVER");
    qunsetenv("QUORVANE_SOUNDFONT");
    QDir::setCurrent(previousDir_);
  }
  void needSoundFontAndMusic() {
    if (MusicPlayer::SoundFontPath().isEmpty()) GTEST_SKIP() << "no General MIDI SoundFont installed";
    ASSERT_FALSE(SoundFolder().isEmpty());
  }
  // Peak of what a player at `level` writes while playing a piece for a moment.
  int peakAtLevel(int level) {
    QDir::setCurrent(dir_.path());
    QDir().mkdir(QString::number(level));
    QDir::setCurrent(dir_.filePath(QString::number(level)));
    {
      MusicPlayer player;
      player.setVolumeLevel(level);
      if (player.play(PiecePath(QStringLiteral("乐曲03"))) != Outcome::Playing) return -1;
      QTest::qWait(1500);
    }
    return PeakOfWave(QStringLiteral("fluidsynth.wav"));
  }

  QTemporaryDir dir_;
  QString previousDir_;
};

TEST_F(MusicPlayerOnFileOutput, PlaysRestartsAndStops) {
  needSoundFontAndMusic();
  MusicPlayer player;
  EXPECT_TRUE(player.hasSoundCard());
  EXPECT_FALSE(player.isPlaying());
  ASSERT_EQ(player.play(PiecePath(QStringLiteral("乐曲02"))), Outcome::Playing);
  EXPECT_TRUE(player.isPlaying());
  ASSERT_EQ(player.play(PiecePath(QStringLiteral("乐曲05"))), Outcome::Playing);
  EXPECT_TRUE(player.isPlaying());
  player.stop();
  EXPECT_FALSE(player.isPlaying());
  player.stop();
  EXPECT_EQ(player.play(PiecePath(QStringLiteral("乐曲06"))), Outcome::Playing);
}

TEST_F(MusicPlayerOnFileOutput, PlaysAPieceOnceAndDoesNotLoop) {
  needSoundFontAndMusic();
  const QString shortPiece = WriteFile(dir_, QStringLiteral("短曲.mid"), ShortMidi());
  MusicPlayer player;
  ASSERT_EQ(player.play(shortPiece), Outcome::Playing);
  // FluidSynth reports the end a few seconds late, once the last notes have died away.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !player.isPlaying(); }, 10000)) << "still playing after its end";
  QTest::qWait(300);
  EXPECT_FALSE(player.isPlaying()) << "started over";
}

TEST_F(MusicPlayerOnFileOutput, UnplayableFilesCannotPlay) {
  needSoundFontAndMusic();
  MusicPlayer player;
  for (const Unplayable& file : UnplayableFiles(dir_)) {
    EXPECT_EQ(player.play(file.path), Outcome::CannotPlay) << file.what;
    EXPECT_FALSE(player.isPlaying()) << file.what;
  }
  // A refused file leaves the player able to play the next good one.
  EXPECT_EQ(player.play(PiecePath(QStringLiteral("乐曲04"))), Outcome::Playing);
}

TEST_F(MusicPlayerOnFileOutput, WithoutASoundFontNothingCanPlay) {
  needSoundFontAndMusic();
  qputenv("QUORVANE_SOUNDFONT", QFile::encodeName(dir_.filePath(QStringLiteral("none.sf2"))));
  MusicPlayer player;
  EXPECT_EQ(player.play(PiecePath(QStringLiteral("乐曲01"))), Outcome::CannotPlay);
  EXPECT_FALSE(player.isPlaying());
}

TEST_F(MusicPlayerOnFileOutput, LevelOneIsSilentAndTheTopLevelIsHeard) {
  needSoundFontAndMusic();
  // FluidSynth dithers its 16-bit output, so silence may flicker by one step.
  EXPECT_LE(peakAtLevel(1), 1);
  EXPECT_GT(peakAtLevel(16), 1000);
}

TEST(MusicPlayerSoundFont, EnvironmentChoiceComesFirst) {
  qputenv("QUORVANE_SOUNDFONT", "/somewhere/else/bank.sf2");
  EXPECT_EQ(MusicPlayer::SoundFontPath(), QStringLiteral("/somewhere/else/bank.sf2"));
  qunsetenv("QUORVANE_SOUNDFONT");
  const QString found = MusicPlayer::SoundFontPath();
  if (found.isEmpty()) GTEST_SKIP() << "no General MIDI SoundFont installed";
  EXPECT_TRUE(QFileInfo::exists(found));
  EXPECT_TRUE(found.endsWith(QLatin1String(".sf2")));
}
