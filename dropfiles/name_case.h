// Proper case for callers' names. BBS user files often keep names in capitals; before a name
// goes into a bulletin the door writes it with a capital at the start of every word and small
// letters after it, and puts a roman-numeral suffix (II, III, IV) back into capitals. Only the
// ASCII letters count as letters: digits, blanks, punctuation and the code page 437 letters
// above 127 all end a word.
#pragma once

#include <string>

namespace dropfiles {

// First letter of every word capital, the rest small; every other byte unchanged.
void ProperCaseWords(std::string& text);

// ProperCaseWords, then a closing " Ii", " Iii" or " Iv" back in capitals when the name has
// at least two blanks. The length never changes.
void NameCase(std::string& name);

}  // namespace dropfiles
