#include "shell/settings/background_music.h"

#include "shell/services/message_dialog.h"
#include "shell/settings/music_player.h"

MusicPlayer& BackgroundMusicPlayer() {
  static MusicPlayer player;
  return player;
}

void PlayBackgroundMusic(const QString& file, bool on) {
  MusicPlayer& player = BackgroundMusicPlayer();
  if (!player.hasSoundCard()) {
    ShowMessageDialog(QStringLiteral("提示"), QStringLiteral("没发现声卡！"), 1, 1);
    return;
  }
  if (!on) {
    player.stop();
    return;
  }
  if (player.play(file) == MusicPlayer::Outcome::CannotPlay)
    ShowMessageDialog(QStringLiteral("提示"), QStringLiteral("无法播放背景音乐！"), 1, 1);
}

void SetWaveVolume(int level) { BackgroundMusicPlayer().setVolumeLevel(level); }
