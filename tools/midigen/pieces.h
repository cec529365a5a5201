#pragma once

#include "arrange.h"

// Six calm pieces to study by, each with its own colour.
Piece ComposeMorningArpeggios();  // piano, C major
Piece ComposeEveningStrings();    // strings with a violin line, F major
Piece ComposeGardenWaltz();       // clarinet over pizzicato, G major, 3/4
Piece ComposeMountainStream();    // koto and flute, D pentatonic
Piece ComposeMusicBoxLullaby();   // music box and celesta, A major, 6/8
Piece ComposeQuietGuitar();       // nylon guitars, E minor
