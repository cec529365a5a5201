#pragma once

#include <QString>

class MusicPlayer;

// The run's one background-music player (the main window's invisible MIDI player).
MusicPlayer& BackgroundMusicPlayer();

// With on, (re)starts file once; without, stops. Says "没发现声卡！" when there is no
// audio output and "无法播放背景音乐！" when the file cannot be played.
void PlayBackgroundMusic(const QString& file, bool on);

// Sets the output volume to level 1 … 16 (1 silent, 16 full).
void SetWaveVolume(int level);
