// Proper-casing of callers' names for the bulletins.
#include "dropfiles/name_case.h"

#include <gtest/gtest.h>

#include <string>

namespace dropfiles {
namespace {

struct NameCaseCase {
  const char* name;
  const char* cased;
};

constexpr NameCaseCase kNameCases[] = {
    {"JOHN SMITH", "John Smith"},
    {"jOHN sMITH", "John Smith"},
    {"JOHN SMITH III", "John Smith III"},
    {"JOHN SMITH II", "John Smith II"},
    {"JOHN SMITH IV", "John Smith IV"},
    {"SMITH III", "Smith Iii"},  // one blank: no suffix
    {"JOHN SMITH VI", "John Smith Vi"},
    {"JOHN SMITH IIII", "John Smith Iiii"},
    {"JOHN  III", "John  III"},  // two blanks next to each other still count
    {"JOHN SMITH III ", "John Smith Iii "},
    {"O'BRIEN", "O'Brien"},
    {"MARY-JANE", "Mary-Jane"},
    {"MCDONALD", "Mcdonald"},
    {"3RD", "3Rd"},
    {"\x8EMILE ZOLA", "\x8EMile Zola"},  // a CP437 letter ends a word like any other byte
    {"", ""},
    {"123 456", "123 456"},
    {"a", "A"},
};

TEST(NameCaseTest, CasesNamesAndRestoresRomanSuffixes) {
  for (const NameCaseCase& c : kNameCases) {
    std::string name = c.name;
    NameCase(name);
    EXPECT_EQ(name, c.cased) << "name: " << c.name;
  }
}

}  // namespace
}  // namespace dropfiles
