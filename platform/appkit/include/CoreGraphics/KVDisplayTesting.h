#pragma once
// Test control of display capture (a platform extension): makes the next
// captures or releases fail, as when another application holds the display.
void KVDisplaySetCaptureFails(bool fails);
void KVDisplaySetReleaseFails(bool fails);
