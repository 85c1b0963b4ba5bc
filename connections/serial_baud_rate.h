// Any baud rate as a plain number. The standard termios interface only knows
// a fixed list of rates (no 3600, 7200, 14400, 28800, 56000, 128000 or
// 256000), so the rate goes through the kernel's "other baud rate" request
// instead. Kept in a file of its own because the kernel's termios header
// cannot share a translation unit with the C library's.
#pragma once

namespace lintrova {

// 0 on success, else the errno value.
int SetBaudRate(int fd, int rate);
// The output rate, or -1 with errno set.
int GetBaudRate(int fd);

}  // namespace lintrova
