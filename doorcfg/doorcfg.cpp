// The full-screen run of doorcfg. Waits for keys sleep in the clock's Wait on the console's
// descriptor; a message box times out on the clock of the day, so a wait across midnight
// still ends.
#include "doorcfg/doorcfg.h"

#include <algorithm>
#include <optional>

#include "doorcfg/doorcfg_screen.h"
#include "platform/system/errors.h"

namespace doorcfg {
namespace {

using platform::TextScreen;
namespace colour = doorcfg_colour;

constexpr std::int64_t kDayMs = 24LL * 60 * 60 * 1000;
// How long a wait with nothing due sleeps before it looks at the signal flag again.
constexpr int kIdleWakeMs = 1000;
constexpr int kBlankFieldSeconds = 3;

// Esc in a form, or a stop signal.
struct Abandoned {};

std::int64_t MsOfDay(const platform::LocalTime& t) {
  return ((t.hour * 60LL + t.minute) * 60 + t.second) * 1000 + t.millisecond;
}

class Utility {
 public:
  explicit Utility(platform::Machine& machine)
      : machine_(machine),
        screen_(machine.console.Screen()),
        monochrome_(machine.console.Monochrome()) {}

  void Run() {
    DrawStartScreen(screen_);
    bool mainShown = false;
    for (;;) {
      FieldTexts texts = BlankFields();
      if (mainShown) DrawMainPrompts(screen_, texts);
      for (;;) {
        DrawNodePrompt(screen_, texts[kNodeField]);
        texts = Edit(std::move(texts), kNodeField, kNodeField);
        texts = ReadExisting(std::move(texts));
        DrawMainPrompts(screen_, texts);
        mainShown = true;
        texts = Edit(std::move(texts), kPathField, kLastNameField);
        if (!AskYesNo(kIsThisCorrect, true, colour::kConfirm)) continue;
        WriteNodeFile(machine_.files, texts);
        break;
      }
      if (!AskYesNo(kAnotherNode, false, colour::kAnotherNode)) return;
    }
  }

 private:
  // The next key; "" once `limitMs` have passed on the clock of the day.
  std::string NextKey(std::optional<int> limitMs = std::nullopt) {
    const std::int64_t start = MsOfDay(machine_.clock.Now());
    for (;;) {
      if (machine_.hangup.Signalled()) throw Abandoned{};
      std::string key = machine_.console.ReadKey();
      if (!key.empty()) return key;
      int timeout = kIdleWakeMs;
      if (limitMs) {
        const std::int64_t elapsed = (MsOfDay(machine_.clock.Now()) - start + kDayMs) % kDayMs;
        if (elapsed >= *limitMs) return {};
        timeout = std::min<int>(timeout, static_cast<int>(*limitMs - elapsed));
      }
      const int pending = machine_.console.PendingKeyTimeoutMs();
      if (pending >= 0) timeout = std::min(timeout, pending);
      machine_.console.Present();
      const platform::WaitFd keys{machine_.console.PollFd()};
      machine_.clock.Wait({&keys, 1}, timeout);
    }
  }

  void ShowCursor(const FormState& state) {
    const FieldLayout& layout = kFields[static_cast<std::size_t>(state.current)];
    screen_.SetCursor(layout.row + 1, layout.col + state.cursor + 1);
    screen_.ShowCursor(true);
  }

  FieldTexts Edit(FieldTexts texts, int first, int last) {
    FormState state = StartForm(std::move(texts), first, last, insert_);
    for (;;) {
      ShowCursor(state);
      FormStep step = EditForm(std::move(state), NextKey());
      state = std::move(step.state);
      insert_ = state.insert;
      DrawField(screen_, state.current, state.texts[static_cast<std::size_t>(state.current)]);
      switch (step.event) {
        case FormEvent::kNone:
          break;
        case FormEvent::kBell:
          screen_.Teletype('\a');
          break;
        case FormEvent::kBlankField:
          PopMessage(kPleaseEnterAValue, kBlankFieldSeconds, colour::kBackground);
          break;
        case FormEvent::kDone:
          return std::move(state.texts);
        case FormEvent::kAbandoned:
          throw Abandoned{};
      }
    }
  }

  // An existing file for the node entered fills the other four fields. One that cannot be
  // read leaves them as they are; writing it will tell.
  FieldTexts ReadExisting(FieldTexts texts) {
    const std::string name = NodeFileName(texts[kNodeField]);
    try {
      if (machine_.files.Exists(name)) {
        return ReadBackFields(machine_.files.ReadAll(name), std::move(texts));
      }
    } catch (const platform::DosError&) {
    }
    return texts;
  }

  void PopMessage(std::string_view message, int seconds, std::uint8_t boxColour) {
    const bool cursorShown = screen_.CursorVisible();
    screen_.ShowCursor(false);
    const SavedArea saved = SaveArea(screen_, PopMessageLayout(message.size()).box);
    DrawPopMessage(screen_, message, boxColour, monochrome_);
    (void)NextKey(seconds * 1000);  // a key ends the wait and is dropped
    RestoreArea(screen_, saved);
    screen_.ShowCursor(cursorShown);
  }

  bool AskYesNo(std::string_view question, bool yes, std::uint8_t boxColour) {
    const bool cursorShown = screen_.CursorVisible();
    screen_.ShowCursor(false);
    const SavedArea saved = SaveArea(screen_, AskYesNoLayout(question.size()).saved);
    char answer = yes ? 'Y' : 'N';
    DrawAskYesNo(screen_, question, answer, boxColour, monochrome_);
    for (;;) {
      const std::string key = NextKey();
      if (key == "\r" || key == " ") break;
      if (key == "Y" || key == "y" || key == "N" || key == "n") {
        answer = key == "Y" || key == "y" ? 'Y' : 'N';
        break;
      }
    }
    DrawAnswer(screen_, question, answer, monochrome_);
    machine_.console.Present();
    RestoreArea(screen_, saved);
    screen_.ShowCursor(cursorShown);
    return answer == 'Y';
  }

  platform::Machine& machine_;
  TextScreen& screen_;
  bool monochrome_;
  bool insert_ = true;
};

}  // namespace

void WriteNodeFile(const platform::FileSystem& files, const FieldTexts& fields) {
  files.Replace(NodeFileName(fields[kNodeField]), NodeFileBytes(fields));
}

int RunDoorcfg(platform::Machine& machine) {
  TextScreen& screen = machine.console.Screen();
  const TextScreen found = screen;  // every cell, the colour, the cursor
  int code = 0;
  try {
    Utility(machine).Run();
  } catch (const Abandoned&) {
    code = 1;
  } catch (const platform::DosError&) {
    code = 1;
  }
  screen = found;
  machine.console.Present();
  return code;
}

}  // namespace doorcfg
