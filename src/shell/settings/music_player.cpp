#include "shell/settings/music_player.h"

#include <fluidsynth.h>

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMutex>
#include <algorithm>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#endif

// Debug and info stay hidden unless QT_LOGGING_RULES asks for them.
Q_LOGGING_CATEGORY(lcMusic, "quorvane.music", QtWarningMsg)

namespace {

const int kMinLevel = 1;
const int kMaxLevel = 16;
const quint32 kWaveStep = 0x11111111;
// At full level the pieces peak near a third of full scale: loud enough, never clipping.
const float kMaxGain = 1.0f;

void RouteFluidMessage(int level, const char* message, void*) {
  switch (level) {
    case FLUID_PANIC:
    case FLUID_ERR:
      qCWarning(lcMusic, "FluidSynth: %s", message);
      break;
    case FLUID_WARN:
      qCInfo(lcMusic, "FluidSynth: %s", message);
      break;
    default:
      qCDebug(lcMusic, "FluidSynth: %s", message);
  }
}

void RouteFluidLogToQt() {
  for (int level = FLUID_PANIC; level <= FLUID_DBG; ++level) fluid_set_log_function(level, RouteFluidMessage, nullptr);
}

struct HeldMessages {
  QMutex mutex;
  QStringList lines;
};

void HoldFluidMessage(int, const char* message, void* data) {
  auto* held = static_cast<HeldMessages*>(data);
  const QMutexLocker lock(&held->mutex);
  held->lines.append(QString::fromLocal8Bit(message));
}

// The audio libraries (ALSA, JACK) print their own complaints about a missing card
// straight to stderr; during the probe those are expected and only clutter the console.
class StderrSilenced {
 public:
  StderrSilenced() {
#ifdef Q_OS_UNIX
    std::fflush(stderr);
    saved_ = ::dup(STDERR_FILENO);
    const int devNull = ::open("/dev/null", O_WRONLY);
    if (devNull >= 0) {
      ::dup2(devNull, STDERR_FILENO);
      ::close(devNull);
    }
#endif
  }
  ~StderrSilenced() {
#ifdef Q_OS_UNIX
    if (saved_ < 0) return;
    std::fflush(stderr);
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
#endif
  }
  StderrSilenced(const StderrSilenced&) = delete;
  StderrSilenced& operator=(const StderrSilenced&) = delete;

 private:
  int saved_ = -1;
};

// No sound card is an ordinary situation the program reports itself, so what FluidSynth
// says about it goes to the debug log only.
fluid_audio_driver_t* OpenAudioDriverQuietly(fluid_settings_t* settings, fluid_synth_t* synth) {
  HeldMessages held;
  for (int level = FLUID_PANIC; level <= FLUID_DBG; ++level) fluid_set_log_function(level, HoldFluidMessage, &held);
  fluid_audio_driver_t* driver = nullptr;
  {
    const StderrSilenced silenced;
    driver = new_fluid_audio_driver(settings, synth);
  }
  RouteFluidLogToQt();
  const QMutexLocker lock(&held.mutex);
  for (const QString& line : held.lines) qCDebug(lcMusic, "opening audio output: %s", qUtf8Printable(line));
  return driver;
}

bool LooksLikeMidi(const QByteArray& data) { return data.startsWith("MThd"); }

}  // namespace

MusicPlayer::MusicPlayer(QObject* parent) : QObject(parent) { RouteFluidLogToQt(); }

MusicPlayer::~MusicPlayer() {
  // The audio thread renders through the player: stop it before anything it uses goes.
  if (audio_) delete_fluid_audio_driver(audio_);
  audio_ = nullptr;
  if (player_) delete_fluid_player(player_);
  player_ = nullptr;
  closeAudio();
}

MusicPlayer::Outcome MusicPlayer::play(const QString& midiFile) {
  if (!hasSoundCard()) return Outcome::NoSoundCard;
  stop();
  QFile file(midiFile);
  if (!QFileInfo(midiFile).isFile() || !file.open(QIODevice::ReadOnly)) return Outcome::CannotPlay;
  // Handing FluidSynth the bytes rather than the name spares it non-ASCII paths.
  const QByteArray midi = file.readAll();
  if (!LooksLikeMidi(midi) || !loadSoundFont()) return Outcome::CannotPlay;
  player_ = new_fluid_player(synth_);
  if (!player_ || fluid_player_add_mem(player_, midi.constData(), static_cast<size_t>(midi.size())) != FLUID_OK ||
      fluid_player_play(player_) != FLUID_OK) {
    stop();
    return Outcome::CannotPlay;
  }
  return Outcome::Playing;
}

void MusicPlayer::stop() {
  if (!player_) return;
  fluid_player_stop(player_);
  fluid_player_join(player_);
  // A player may not be freed while its synth renders (the output thread walks the
  // player's timer), so the output is closed around it and opened again.
  if (audio_) delete_fluid_audio_driver(audio_);
  audio_ = nullptr;
  delete_fluid_player(player_);
  player_ = nullptr;
  fluid_synth_all_sounds_off(synth_, -1);
  audio_ = OpenAudioDriverQuietly(settings_, synth_);
  if (audio_) return;
  closeAudio();
  soundCard_.reset();
}

bool MusicPlayer::isPlaying() const { return player_ && fluid_player_get_status(player_) == FLUID_PLAYER_PLAYING; }

bool MusicPlayer::hasSoundCard() {
  if (!soundCard_) soundCard_ = openAudio();
  return *soundCard_;
}

bool MusicPlayer::openAudio() {
  settings_ = new_fluid_settings();
  if (!settings_) return false;
  // Lets a user pick FluidSynth's output (alsa, pulseaudio, jack, file …) when the default is wrong.
  const QByteArray driverName = qgetenv("QUORVANE_AUDIO_DRIVER");
  if (!driverName.isEmpty()) fluid_settings_setstr(settings_, "audio.driver", driverName.constData());
  synth_ = new_fluid_synth(settings_);
  if (synth_) {
    fluid_synth_set_gain(synth_, GainOfLevel(volumeLevel_));
    audio_ = OpenAudioDriverQuietly(settings_, synth_);
  }
  if (audio_) return true;
  closeAudio();
  return false;
}

// Output first: its thread renders from the synth until it is gone.
void MusicPlayer::closeAudio() {
  if (audio_) delete_fluid_audio_driver(audio_);
  if (synth_) delete_fluid_synth(synth_);
  if (settings_) delete_fluid_settings(settings_);
  audio_ = nullptr;
  synth_ = nullptr;
  settings_ = nullptr;
  soundFontLoaded_ = false;
}

bool MusicPlayer::loadSoundFont() {
  if (soundFontLoaded_) return true;
  const QString path = SoundFontPath();
  if (path.isEmpty()) return false;
  soundFontLoaded_ = fluid_synth_sfload(synth_, QFile::encodeName(path).constData(), 1) != FLUID_FAILED;
  return soundFontLoaded_;
}

quint32 MusicPlayer::WaveVolumeValue(int level) {
  return static_cast<quint32>(std::clamp(level, kMinLevel, kMaxLevel) - 1) * kWaveStep;
}

float MusicPlayer::GainOfLevel(int level) {
  const quint32 leftChannel = WaveVolumeValue(level) & 0xFFFF;
  return kMaxGain * static_cast<float>(leftChannel) / 0xFFFF;
}

void MusicPlayer::setVolumeLevel(int level) {
  volumeLevel_ = std::clamp(level, kMinLevel, kMaxLevel);
  if (synth_) fluid_synth_set_gain(synth_, GainOfLevel(volumeLevel_));
}

QString MusicPlayer::SoundFontPath() {
  const QString chosen = qEnvironmentVariable("QUORVANE_SOUNDFONT");
  if (!chosen.isEmpty()) return chosen;
  const QString folder = QStringLiteral("/usr/share/sounds/sf2/");
  for (const char* name : {"TimGM6mb.sf2", "default-GM.sf2", "FluidR3_GM.sf2"}) {
    const QString path = folder + QLatin1String(name);
    if (QFile::exists(path)) return path;
  }
  return {};
}

QStringList MusicPieceNames() {
  QStringList names;
  for (int number = 1; number <= 6; ++number) names << QStringLiteral("乐曲%1").arg(number, 2, 10, QLatin1Char('0'));
  return names;
}
