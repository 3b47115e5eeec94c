/*
 * Calls four reset functions in a fixed order and keeps no state itself.
 */
#include "app/reset.h"

#include "driver/ct_voice.h"
#include "driver/transport.h"
#include "state/shared.h"
#include "voice/voice_image.h"

void ResetSharedState() {
    ResetSharedVariables();
    ResetVoiceImageState();
    ResetDriverState();
    ResetTransportState();
}
