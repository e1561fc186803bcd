// Colour-coded text output: the exact bytes a caller receives, the cursor bookkeeping, and
// that the local screen shows what the caller is sent.
#include "screen/show_text.h"

#include <gtest/gtest.h>

#include "platform/system/dos_text.h"
#include "platform/testing/test_machine.h"
#include "platform/video/ansi_driver.h"
#include "screen/screen_test_call.h"

namespace screen {
namespace {

using platform::testing::CallerLine;
using platform::testing::TestMachine;

constexpr char kEsc = '\x1B';

std::string E(std::string_view rest) {
  return std::string(1, kEsc) + std::string(rest);
}

using testing::RemoteCall;

struct ShowCase {
  const char* name;
  std::string text;
  TextStyle style;
  int ansi;
  int colour;
  std::string expected;  // what the caller receives
  int expectedCol;
};

std::vector<ShowCase> ShowCases() {
  TextStyle codes = Text(7, 0).At(5, 10);
  codes.colourCodes = true;
  TextStyle plainCodes = Text(7, 0).At(5, 10);
  TextStyle blink4 = Text(4, 0).At(1, 1);
  blink4.blink = true;
  TextStyle blink9 = Text(9, 0).At(1, 1);
  blink9.blink = true;
  TextStyle centred = Text(15, 0).At(3, 7);
  centred.centre = true;
  TextStyle upper = Text(15, 0).At(1, 1);
  upper.caseMode = 1;
  TextStyle lower = Text(15, 0).At(1, 1);
  lower.caseMode = -1;
  const std::string text20(20, 'x');
  const std::string text79(79, 'y');
  const std::string text80(80, 'z');
  const std::string text81(81, 'w');
  return {
      {"pair in its colour", "Hello {World{!", codes, -1, -1,
       E("[5;10f") + E("[0;37;40mHello ") + E("[0m") + E("[1;33;40mWorld") + E("[0m") +
           E("[0;37;40m!") + E("[0m"),
       22},
      {"darker prefix", "*{brown{", codes, -1, -1,
       E("[5;10f") + E("[0;37;40m") + E("[0m") + E("[0;33;40mbrown") + E("[0m") + E("[0;37;40m") +
           E("[0m"),
       15},
      {"blink prefix", "%{yel{", codes, -1, -1,
       E("[5;10f") + E("[0;37;40m") + E("[0m") + E("[1;33;40m") + E("[5;33;40myel") + E("[0m") +
           E("[0;37;40m") + E("[0m"),
       13},
      {"darker and blinking", "%*{b{*%{c{", codes, -1, -1,
       E("[5;10f") + E("[0;37;40m") + E("[0m") + E("[5;33;40mb") + E("[0m") + E("[0;37;40m") +
           E("[0m") + E("[5;33;40mc") + E("[0m") + E("[0;37;40m") + E("[0m"),
       12},
      {"lone code character", "a{b", codes, -1, -1, E("[5;10f") + E("[0;37;40ma{b") + E("[0m"), 13},
      {"colour codes off", "{a{", plainCodes, -1, -1, E("[5;10f") + E("[0;37;40m{a{") + E("[0m"),
       13},
      {"ansi on, colour off", "Hello {World{!", codes, -1, 0, E("[5;10fHello World!") + E("[0m"),
       22},
      {"ansi off", "Hello {World{!", codes, 0, -1, "Hello World!", 22},
      {"blink dark foreground", "t", blink4, -1, -1, E("[1;1f") + E("[5;31;40mt") + E("[0m"), 2},
      {"blink bright foreground", "t", blink9, -1, -1,
       E("[1;1f") + E("[1;34;40m") + E("[5;34;40mt") + E("[0m"), 2},
      {"centre 20", text20, centred, -1, 0, E("[3;30f") + text20 + E("[0m"), 50},
      {"centre 79", text79, centred, -1, 0, E("[3;1f") + text79 + E("[0m"), 80},
      {"centre 80", text80, centred, -1, 0, E("[3;1f") + text80 + E("[0m"), 80},
      {"centre 81 keeps column", text81, centred, -1, 0, E("[3;7f") + text81 + E("[0m"), 80},
      {"row 30 and column 95 clamp", "q", Text(15, 0).At(30, 95), -1, 0, E("[23;80fq") + E("[0m"),
       80},
      {"upper case", "MiXed", upper, 0, 0, "MIXED", 6},
      {"lower case", "MiXed", lower, 0, 0, "mixed", 6},
  };
}

TEST_F(RemoteCall, ShowTextSendsExactBytes) {
  for (const ShowCase& c : ShowCases()) {
    SCOPED_TRACE(c.name);
    ansiFlag = static_cast<std::int16_t>(c.ansi);
    colourFlag = static_cast<std::int16_t>(c.colour);
    ShowText(display, c.text, c.style);
    EXPECT_EQ(line.Received(), c.expected);
    EXPECT_EQ(display.cursorCol, c.expectedCol);
  }
}

// Text without colour codes is put together without the pure builder; every text, style and
// switch setting must still send what the builder's forms say.
TEST_F(RemoteCall, ShowTextSendsTheBuildersForms) {
  TextStyle coded = Text(kLightGrey, kBlue).At(4, 9).Coded();
  TextStyle blinking = Text(kLightBlue, kBlack).At(2, 3).Coded().Blinking();
  TextStyle darkBlinking = Text(kRed, kGreen).At(7, 1).Blinking();
  TextStyle upper = Text(kYellow).At(9, 70).Coded();
  upper.caseMode = 1;
  TextStyle lower = Text(kWhite).At(23, 80);
  lower.caseMode = -1;
  const TextStyle styles[] = {Text(kCyan).At(5, 10), coded, coded.Raw(), blinking,
                              darkBlinking,          upper, lower};
  const std::string texts[] = {"plain words",          "Hello {World{!",    "%*{b{*%{c{", "a{b", "",
                               "50% off * `1`. MiXeD", std::string(90, '=')};
  for (const int ansi : {-1, 0}) {
    for (const int colour : {-1, 0}) {
      for (const TextStyle& style : styles) {
        for (const std::string& text : texts) {
          SCOPED_TRACE(text + " ansi " + std::to_string(ansi) + " colour " +
                       std::to_string(colour) + " row " + std::to_string(style.row));
          ansiFlag = static_cast<std::int16_t>(ansi);
          colourFlag = static_cast<std::int16_t>(colour);
          const std::string cased = style.caseMode == 1    ? platform::UpperCase(text)
                                    : style.caseMode == -1 ? platform::LowerCase(text)
                                                           : text;
          const TextForms forms = BuildTextForms(cased, style, colour != 0);
          const std::string expected =
              ansi == 0
                  ? forms.plain
                  : E("[" + std::to_string(style.row) + ";" + std::to_string(style.column) + "f") +
                        (colour != 0 ? forms.coloured : forms.plain) + E("[0m");
          ShowText(display, text, style);
          EXPECT_EQ(line.Received(), expected);
        }
      }
    }
  }
}

// ShowText works a coded text's pieces out in one pass from the left; BuildTextForms the long
// way, splitting runs as it finds pairs. Every way code characters can pair, nest, cross, go
// without a partner or take prefixes must give the caller the builder's forms, and the
// cursor must move on by the plain form's length.
TEST_F(RemoteCall, OnePassPiecesGiveTheBuildersForms) {
  const std::string texts[] = {
      "{a@b@c{",          // nested
      "@a{b@c{d",         // crossing: the inner one's partner is past the outer's
      "@a{b@c{d{e{",      // and a pair after it
      "@@ {{ ||",         // empty pairs
      "{{{",              // a third without a partner
      "{a{{b{",           // one pair closed, the next opened at once
      "@^|{}~`x`~}{|^@",  // every code character, nested
      "a{b",              // no partner
      "x*{y",             // a prefix before a code character without partner
      "*{a{ %{b{ *%{c{ %*{d{",
      "**{a{ %%{b{ *%*{c{ %*%{d{ a*%{e{",  // only the last one or two are a prefix
      "{a{*{b{",                           // a prefix right after a closing character
      "@*{a{@",                            // a prefix inside a pair
      "*@{a{@",                            // no prefix across the dropped opening character
      "%@x%@",                             // a prefix before a closing character is text
      "{a%{",                              // likewise at the end
      "ab*% {x",                           // trailing prefix characters
      "`",                                 // a code character alone
      "}" + std::string(200, 'y') + "}z",  // a run longer than the sequences' room
      std::string(40, '{'),
      "*%{*%{*%{*%{",
      "",  // nothing: only the place and the colour, centred at column 40
  };
  const TextStyle styles[] = {
      Text(kLightGrey).At(4, 9).Coded(),
      Text(kLightBlue, kBlue).At(2, 3).Coded().Blinking(),
      Text(kRed, kGreen).At(7, 1).Coded().Blinking(),
      Text(-2, 9).At(7, 1).Coded(),
      Text(kYellow).At(9, 70).Coded().Cased(1),
      Text(kWhite).At(3, 1).Coded().Cased(-1),
      Text(kCyan).At(5, 10).Coded().Raw(),
      Text(kCyan).At(5, 10),
      Text(kBrown).At(6, 5).Coded().Centred(),
  };
  for (const int ansi : {-1, 0}) {
    for (const int colour : {-1, 0}) {
      for (const TextStyle& style : styles) {
        for (const std::string& text : texts) {
          SCOPED_TRACE(::testing::Message()
                       << "text \"" << text << "\" fg " << style.foreground << " bg "
                       << style.background << (style.blink ? " blink" : "")
                       << (style.colourCodes ? " coded" : "") << (style.rawEcho ? " raw" : "")
                       << " case " << style.caseMode << " ansi " << ansi << " colour " << colour);
          ansiFlag = static_cast<std::int16_t>(ansi);
          colourFlag = static_cast<std::int16_t>(colour);
          const std::string cased = style.caseMode == 1    ? platform::UpperCase(text)
                                    : style.caseMode == -1 ? platform::LowerCase(text)
                                                           : text;
          const TextForms forms = BuildTextForms(cased, style, colour != 0);
          int column = style.column;
          if (style.centre && forms.plain.size() <= 80) {
            const int room = 80 - static_cast<int>(forms.plain.size());
            column = room < 2 ? 1 : room / 2;
          }
          const std::string expected =
              ansi == 0 ? forms.plain
                        : E("[" + std::to_string(style.row) + ";" + std::to_string(column) + "f") +
                              (colour != 0 ? forms.coloured : forms.plain) + E("[0m");
          ShowText(display, text, style);
          EXPECT_EQ(line.Received(), expected);
          EXPECT_EQ(display.cursorCol,
                    std::min<int>(80, column + static_cast<int>(forms.plain.size())));
        }
      }
    }
  }
}

// Code characters are looked for many bytes at a time: each one, and the bytes next to them in
// the table, at every place of a text longer than two such steps, alone or with a partner,
// gives the caller the builder's forms.
TEST_F(RemoteCall, CodeCharactersFoundWhereverTheyStand) {
  const char codes[] = {'@', '^', '`', '{', '|', '}', '~'};
  const char neighbours[] = {'?',    'A',    ']',    '_',    'a',    'z',
                             '\x7F', '\xC0', '\xDE', '\xE0', '\xFB', '\xFE'};
  const TextStyle style = Text(kLightGrey).At(4, 9).Coded();
  const auto expectBuildersForm = [&](const std::string& text) {
    SCOPED_TRACE(::testing::Message() << "text \"" << text << "\"");
    ShowText(display, text, style);
    EXPECT_EQ(line.Received(), E("[4;9f") + BuildTextForms(text, style, true).coloured + E("[0m"));
  };
  constexpr std::size_t kLength = 40;
  for (std::size_t at = 0; at < kLength; ++at) {
    for (const char code : codes) {
      std::string alone(kLength, '.');
      alone[at] = code;
      expectBuildersForm(alone);
      for (const std::size_t partner : {at + 1, at + 15, at + 16, at + 17, kLength - 1}) {
        if (partner <= at || partner >= kLength) continue;
        std::string pair = alone;
        pair[partner] = code;
        expectBuildersForm(pair);
      }
    }
    for (const char neighbour : neighbours) {
      std::string text(kLength, '.');
      text[at] = neighbour;
      text[kLength - 1] = neighbour;
      expectBuildersForm(text);
    }
  }
}

TEST_F(RemoteCall, RowAndColumnZeroContinueAtTheCursor) {
  colourFlag = 0;
  display.cursorRow = 7;
  display.cursorCol = 12;
  ShowText(display, "abc", Text(15, 0));
  ShowText(display, "de", Text(15, 0));
  EXPECT_EQ(line.Received(), E("[7;12fabc") + E("[0m") + E("[7;15fde") + E("[0m"));
  EXPECT_EQ(display.cursorCol, 17);
}

TEST_F(RemoteCall, BellGoesToTheCallerOnly) {
  ansiFlag = 0;
  TextStyle style = Text(15, 0).At(1, 1);
  style.beep = true;
  ShowText(display, "ding", style);
  EXPECT_EQ(line.Received(), "ding\a");
  EXPECT_EQ(machine.console.Screen().TakeBells(), 0);
  EXPECT_EQ(machine.console.Screen().RowText(1).substr(0, 4), "ding");
}

TEST_F(RemoteCall, NewLinesAtTheBottomSendExtraLineEnds) {
  struct Case {
    int row;
    int count;
    int crlfs;
  };
  const Case cases[] = {{10, 1, 1}, {22, 1, 1}, {22, 3, 5}, {23, 1, 2}, {5, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "row " << c.row << " count " << c.count);
    display.cursorRow = static_cast<std::int16_t>(c.row);
    display.cursorCol = 9;
    NewLines(display, c.count);
    std::string expected;
    for (int i = 0; i < c.crlfs; ++i) expected += "\r\n";
    EXPECT_EQ(line.Received(), expected);
    EXPECT_EQ(display.cursorRow, std::min(23, c.row + c.count));
    EXPECT_EQ(display.cursorCol, c.count < 1 ? 9 : 1);
  }
}

TEST_F(RemoteCall, ClearScreenSequences) {
  ClearScreen(display, 0);
  EXPECT_EQ(line.Received(), E("[1;37;40m") + E("[2J"));
  ClearScreen(display, 9);
  EXPECT_EQ(line.Received(), E("[1;37;44m") + E("[2J"));
  ansiFlag = 0;
  ClearScreen(display, 4);
  EXPECT_EQ(line.Received(), "\f");
  EXPECT_EQ(display.cursorRow, 1);
  EXPECT_EQ(display.cursorCol, 1);
}

TEST_F(RemoteCall, RoutingByLocalModeAndLocalDisplay) {
  struct Case {
    int localMode;
    int localDisplay;
    bool callerGetsIt;
    bool localShowsIt;
  };
  const Case cases[] = {
      {0, -1, true, true}, {0, 0, true, false}, {1, -1, false, true}, {1, 0, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "localMode " << c.localMode << " display " << c.localDisplay);
    platform::TextScreen& local = machine.console.Screen();
    local.ClearRows(1, 25, 0x07);
    localMode = static_cast<std::int16_t>(c.localMode);
    localDisplay = static_cast<std::int16_t>(c.localDisplay);
    ShowText(display, "seen", Text(15, 0).At(4, 1));
    NewLines(display, 1);
    ClearScreen(display, 0);
    ShowText(display, "again", Text(15, 0).At(4, 1));
    EXPECT_EQ(!line.Received().empty(), c.callerGetsIt);
    EXPECT_EQ(local.RowText(4).substr(0, 5) == "again", c.localShowsIt);
  }
}

TEST_F(RemoteCall, LocalScreenMirrorsTheCaller) {
  ShowText(display, "Hello {World{!", [] {
    TextStyle s = Text(7, 0).At(5, 10);
    s.colourCodes = true;
    return s;
  }());
  TextStyle centred = Text(12, 4).OnRow(12);
  centred.centre = true;
  centred.blink = true;
  centred.newLine = true;
  ShowText(display, "~blue~ and `green`", [&] {
    centred.colourCodes = true;
    return centred;
  }());
  ShowText(display, "\xC9\xCD\xBB", Text(14, 1).At(20, 70));

  const platform::TextScreen& local = machine.console.Screen();
  EXPECT_EQ(local.At(5, 16).ch, 'W');
  EXPECT_EQ(local.At(5, 16).attr, 0x0E);  // yellow on black
  EXPECT_EQ(local.At(5, 10).attr, 0x07);
  EXPECT_EQ(local.At(20, 71).ch, 0xCD);
  EXPECT_EQ(local.At(20, 71).attr, 0x1E);  // yellow on blue

  // The caller's terminal, drawn from the bytes it received, shows the same cells.
  platform::TextScreen remote;
  remote.SetWindow(1, 23);
  platform::AnsiDriver terminal(remote);
  terminal.Write(line.Received());
  for (int row = 1; row <= 23; ++row) {
    for (int col = 1; col <= 80; ++col) {
      ASSERT_EQ(local.At(row, col), remote.At(row, col)) << "row " << row << " col " << col;
    }
  }
}

// What a console driver and its screen show of the state they are in: every cell, the
// cursor and the colour, then what the driver makes of bytes that would finish a sequence
// left open, draw in its pen and go back to its saved cursor.
void ExpectSameConsole(platform::TextScreen& got, platform::AnsiDriver& gotDriver,
                       platform::TextScreen& want, platform::AnsiDriver& wantDriver) {
  for (int probe = 0; probe < 2; ++probe) {
    for (int row = 1; row <= platform::TextScreen::kRows; ++row) {
      for (int col = 1; col <= platform::TextScreen::kCols; ++col) {
        ASSERT_EQ(got.At(row, col), want.At(row, col))
            << "row " << row << " col " << col << (probe ? " after the probe" : "");
      }
    }
    ASSERT_EQ(got.CursorRow(), want.CursorRow());
    ASSERT_EQ(got.CursorCol(), want.CursorCol());
    ASSERT_EQ(gotDriver.Attribute(), wantDriver.Attribute());
    const std::string_view bytes = "5;7mP\x1B[uQ\x1B[2mR";
    gotDriver.Write(bytes);
    wantDriver.Write(bytes);
  }
}

// The states an earlier write can leave the console's driver in: between sequences in a
// colour of its own with a saved cursor, or part-way into a sequence.
const std::string_view kEarlierWrites[] = {
    "", "\x1B[7;5;32m", "\x1B[8;44m", "\x1B[3;70s\x1B[1m", "\x1B", "\x1B[1;4", "\x1B[?2", "\x1B[3"};

// A screen with something on every row, so that a scroll shows.
void FillScreen(platform::TextScreen& screen) {
  screen.ClearRows(1, 25, 0x07);
  for (int row = 1; row <= 25; ++row) {
    screen.PutRun(row, 1, "row " + std::to_string(row) + " of what was there",
                  static_cast<std::uint8_t>(row));
  }
  screen.SetCursor(12, 40);
}

// The local copy of a text is drawn from the pieces it is made of wherever the driver would
// read no more than those from the bytes; the console (and the hidden copy of the window)
// must end up as the driver reading the caller's bytes leaves it.
TEST_F(RemoteCall, LocalCopyIsWhatTheDriverDrawsFromTheBytes) {
  struct Placed {
    std::string text;
    int row;
    int column;
  };
  const Placed texts[] = {
      {"Hello", 5, 10},
      {"Hello {World{!", 6, 3},
      {"%*{b{*%{c{ *{d{ %{e{", 7, 1},
      {"{a@b{c@ `1`", 8, 20},
      {std::string(30, 'x'), 9, 60},            // wraps onto the next row
      {std::string(25, 'y') + "{z{", 23, 70},   // wraps at the window's bottom: scrolls
      {std::string(80, '\xDB'), 3, 1},          // column 80 written: the cursor wraps
      {"tab\there cr\rlf\nbs\bbel\a", 10, 5},   // controls the driver acts on
      {"esc \x1B[2J in it", 11, 5},             // a sequence of the text's own
      {"\x01\x02\x7F\xB3\xFF glyphs", 12, 75},  // glyphs below 32 and above 127
      {"", 13, 13},
  };
  const TextStyle styles[] = {
      Text(kYellow, kBlue),
      Text(kRed, kGreen).Blinking(),
      Text(kLightBlue).Blinking(),
      Text(-3, 9).Blinking(),
      Text(20, kCyan),
      Text(kLightGrey, kBlue).Coded(),
      Text(kBrown).Coded().Blinking(),
      Text(kWhite, kRed).Coded().Raw(),
      Text(kLightCyan).Centred(),
      Text(kYellow).Coded().Cased(1),
  };
  for (const int ansi : {-1, 0}) {
    for (const int colour : {-1, 0}) {
      for (const int shown : {-1, 0}) {
        for (const std::string_view earlier : kEarlierWrites) {
          for (const TextStyle& style : styles) {
            for (const Placed& placed : texts) {
              // Without ANSI the caller's bytes say nothing of the place; a centred text's
              // is not the style's.
              if (ansi == 0 && style.centre) continue;
              SCOPED_TRACE(::testing::Message()
                           << "text \"" << placed.text << "\" fg " << style.foreground << " bg "
                           << style.background << (style.blink ? " blink" : "")
                           << (style.colourCodes ? " coded" : "") << (style.rawEcho ? " raw" : "")
                           << (style.centre ? " centred" : "") << " ansi " << ansi << " colour "
                           << colour << " shown " << shown << " after \"" << earlier << "\"");
              ansiFlag = static_cast<std::int16_t>(ansi);
              colourFlag = static_cast<std::int16_t>(colour);
              localDisplay = static_cast<std::int16_t>(shown);
              Display call(machine.port, machine.console,
                           {localMode, localDisplay, ansiFlag, colourFlag});
              FillScreen(local());
              call.consoleAnsi.Write(earlier);
              platform::TextScreen want = local();
              platform::AnsiDriver wantDriver(want);
              wantDriver.CopyStateFrom(call.consoleAnsi);

              ShowText(call, placed.text, style.At(placed.row, placed.column));
              const std::string received = line.Received();
              int row = placed.row;
              int column = placed.column;
              if (ansi != 0) {  // ESC [ row ; column f
                const std::size_t semicolon = received.find(';');
                row = std::stoi(received.substr(2, semicolon - 2));
                column = std::stoi(received.substr(semicolon + 1));
              }
              want.SetCursor(row, column);
              wantDriver.Write(received);

              if (shown != 0) {
                ExpectSameConsole(local(), call.consoleAnsi, want, wantDriver);
              } else {
                ASSERT_TRUE(call.keepingHidden);
                ExpectSameConsole(call.Hidden(), call.HiddenDriver(), want, wantDriver);
              }
            }
          }
        }
      }
    }
  }
}

// A clear's local copy: its colour and its blanks (or its erase) as the driver reads them.
TEST_F(RemoteCall, LocalCopyInColourIsWhatTheDriverDrawsFromTheBytes) {
  const std::string_view texts[] = {"                    ", "\x1B[0K", "a\tb", ""};
  for (const int colour : {-1, 0}) {
    for (const int background : {kBlack, kRed, 9, -1}) {
      for (const std::string_view earlier : kEarlierWrites) {
        for (const std::string_view text : texts) {
          SCOPED_TRACE(::testing::Message()
                       << "text \"" << text << "\" bg " << background << " colour " << colour
                       << " after \"" << earlier << "\"");
          colourFlag = static_cast<std::int16_t>(colour);
          Display call(machine.port, machine.console,
                       {localMode, localDisplay, ansiFlag, colourFlag});
          FillScreen(local());
          call.consoleAnsi.Write(earlier);
          platform::TextScreen want = local();
          platform::AnsiDriver wantDriver(want);
          wantDriver.CopyStateFrom(call.consoleAnsi);

          WriteLocalInColour(call, 21, 70, kWhite, background, text);
          want.SetCursor(21, 70);
          wantDriver.Write(AnsiColour(kWhite, background, colour != 0) + std::string(text));
          ExpectSameConsole(local(), call.consoleAnsi, want, wantDriver);
        }
      }
    }
  }
  EXPECT_EQ(line.Received(), "") << "the local copy is never sent";
}

// NewLines' local copy: on the console (and the hidden copy of the window), whatever its
// driver was in the middle of and wherever the cursor is (the window's last row scrolls), the
// line ends as the driver reads CR LF from the bytes.
TEST_F(RemoteCall, LocalCopyOfNewLinesIsWhatTheDriverDrawsFromCrLf) {
  for (const int shown : {-1, 0}) {
    for (const std::string_view earlier : kEarlierWrites) {
      for (const int cursorRow : {12, 23}) {
        for (const int count : {1, 2}) {
          SCOPED_TRACE(::testing::Message() << "shown " << shown << " after \"" << earlier
                                            << "\" row " << cursorRow << " x" << count);
          localDisplay = static_cast<std::int16_t>(shown);
          Display call(machine.port, machine.console,
                       {localMode, localDisplay, ansiFlag, colourFlag});
          FillScreen(local());
          local().SetCursor(cursorRow, 40);
          call.consoleAnsi.Write(earlier);
          platform::TextScreen want = local();
          platform::AnsiDriver wantDriver(want);
          wantDriver.CopyStateFrom(call.consoleAnsi);

          NewLines(call, count);
          for (int i = 0; i < count; ++i) wantDriver.Write("\r\n");
          // A lone ESC before the line end is gone with it: "[" after it is text.
          const std::string_view after = "[32mZ";
          wantDriver.Write(after);
          if (shown != 0) {
            call.consoleAnsi.Write(after);
            ExpectSameConsole(local(), call.consoleAnsi, want, wantDriver);
          } else {
            ASSERT_TRUE(call.keepingHidden);
            call.HiddenDriver().Write(after);
            ExpectSameConsole(call.Hidden(), call.HiddenDriver(), want, wantDriver);
          }
          line.Received();
        }
      }
    }
  }
}

// Every foreground and background a caller can be shown, in range or not, blinking or not:
// ShowText sends the text's coloured form between its position and the reset.
TEST_F(RemoteCall, EveryColourIsSentAsTheTextsColouredForm) {
  for (int foreground = -3; foreground <= 33; ++foreground) {
    for (int background = -2; background <= 10; ++background) {
      for (const bool blink : {false, true}) {
        TextStyle style = Text(foreground, background);
        style.blink = blink;
        SCOPED_TRACE(::testing::Message()
                     << "fg " << foreground << " bg " << background << (blink ? " blink" : ""));
        ShowText(display, "ab", style.At(4, 9));
        EXPECT_EQ(line.Received(),
                  E("[4;9f") + BuildTextForms("ab", style, true).coloured + E("[0m"));
      }
    }
  }
}

TEST(TextForms, PlainFormAgreesWithWhatIsShown) {
  struct Case {
    std::string text;
    std::string plain;
  };
  const Case cases[] = {
      {"Hello {World{!", "Hello World!"},
      {"`1`. ANIMALS", "1. ANIMALS"},
      {"{a @b@ c{", "a b c"},
      {"*{dark{ %}blink} *%^both^", "dark blink both"},
      {"50% off *", "50% off *"},
      {"x*{y", "x*{y"},  // a prefixed code character without partner is shown as typed
      {"{", "{"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(BuildTextForms(c.text, Text(kLightGrey).Coded(), true).plain, c.plain);
  }
  EXPECT_EQ(BuildTextForms("{a{", Text(kLightGrey).Coded().Raw(), true).plain, "{a{")
      << "raw echo shows code characters as typed";
}

TEST(AnsiColour, TableAndRanges) {
  EXPECT_EQ(AnsiColour(14, 1, true), E("[1;33;44m"));
  EXPECT_EQ(AnsiColour(0, 7, true), E("[0;30;47m"));
  EXPECT_EQ(AnsiColour(15, 9, true), E("[1;37;40m"));
  EXPECT_EQ(AnsiColour(-1, -1, true), E("[1;37;40m"));
  EXPECT_EQ(AnsiColour(20, 0, true), E("[1;37;40m"));
  EXPECT_EQ(AnsiColour(2, 4, false), E("[1;37;40m"));
}

}  // namespace
}  // namespace screen
