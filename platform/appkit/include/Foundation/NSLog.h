#pragma once
// Writes the formatted message and a newline to standard error.
void NSLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
