/*
 * Answers every stop with the not-open error, whatever came before.
 */
#include "WavePlayer.h"

#include "ErrorCodes.h"

int WavePlayer::Stop() { return PLAYER_ERR_NOT_OPEN; }
