#pragma once
// Lets the decoding workers finish what the picture boxes asked for, and the
// boxes repaint with the pixels that came back.

// Waits (at most timeoutMs) until no decoding is queued or running and every
// arrival has been painted; false on timeout.
bool SettleDecoding(int timeoutMs = 60000);
