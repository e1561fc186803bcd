// The DOOR.SYS of the tests' BBS, lines 1 to 52: a caller on COM1 with an hour left (3600
// seconds, 60 minutes) and ANSI graphics ("GR"). The door kit's tests and the door benchmark
// start their calls from it.
#pragma once

#include <array>
#include <string_view>

namespace platform::testing {

inline constexpr std::array<std::string_view, 52> kSampleDoorSys = {"COM1:",       "2400",
                                                                    "8",           "1",
                                                                    "19200",       "Y",
                                                                    "N",           "N",
                                                                    "N",           "JOHN DOE",
                                                                    "SPRINGFIELD", "555-1234",
                                                                    "555-9876",    "SECRET",
                                                                    "110",         "5",
                                                                    "12-20-93",    "3600",
                                                                    "60",          "GR",
                                                                    "23",          "N",
                                                                    "1,2",         "1",
                                                                    "12-31-99",    "17",
                                                                    "Z",           "5",
                                                                    "12",          "150",
                                                                    "9999",        "01-15-65",
                                                                    "C:\\BBS\\",   "C:\\BBS\\GEN\\",
                                                                    "Sam Sysop",   "JD",
                                                                    "02:30",       "Y",
                                                                    "Y",           "Y",
                                                                    "7",           "0",
                                                                    "12-20-93",    "14:00",
                                                                    "18:05",       "50",
                                                                    "3",           "400",
                                                                    "1200",        "Likes games",
                                                                    "4",           "2"};

}  // namespace platform::testing
