#pragma once

#include <fluidsynth/types.h>

#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

// Background music on FluidSynth: one instance per program run. The synth and the audio
// output are opened on first use, so a machine without a sound card pays nothing until then.
class MusicPlayer : public QObject {
  Q_OBJECT

 public:
  enum class Outcome { Playing, Stopped, NoSoundCard, CannotPlay };

  explicit MusicPlayer(QObject* parent = nullptr);
  ~MusicPlayer() override;

  // Plays the file once from its beginning, replacing whatever was playing.
  // The sound card is checked first: without one, no file can be played anyway.
  Outcome play(const QString& midiFile);
  void stop();
  bool isPlaying() const;
  bool hasSoundCard();

  // Wave-out volume of a level 1 … 16: left channel in the low 16 bits, right in the high.
  static quint32 WaveVolumeValue(int level);
  // Synth gain of a level, proportional to that channel value; level 1 is silent.
  static float GainOfLevel(int level);
  void setVolumeLevel(int level);
  int volumeLevel() const { return volumeLevel_; }

  // QUORVANE_SOUNDFONT when set, else the first General MIDI bank installed; empty if none.
  static QString SoundFontPath();

 private:
  bool openAudio();
  void closeAudio();
  bool loadSoundFont();

  fluid_settings_t* settings_ = nullptr;
  fluid_synth_t* synth_ = nullptr;
  fluid_audio_driver_t* audio_ = nullptr;
  fluid_player_t* player_ = nullptr;
  std::optional<bool> soundCard_;
  bool soundFontLoaded_ = false;
  int volumeLevel_ = 16;
};

// Base names of the pieces in sound/, in the order the music menu lists them.
QStringList MusicPieceNames();
