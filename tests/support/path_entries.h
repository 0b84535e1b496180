// The entries that NextPathEntry walks for a PATH value, read through windows of cap bytes: each one
// as it was copied out, or "<long>" for one that did not fit. PATH is put back afterwards.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace paths {

inline std::vector<std::string> Entries(const std::string& value, uint16_t cap) {
  const char* had = getenv("PATH");
  const std::string saved = had ? had : "";
  setenv("PATH", value.c_str(), 1);
  std::vector<char> out(cap, '?');
  std::vector<std::string> entries;
  uint16_t length = 0;
  for (uint32_t next = 0; platform::NextPathEntry(&next, out.data(), cap, &length);) {
    if (length >= cap) {
      EXPECT_EQ(length, cap);
      entries.push_back("<long>");
      continue;
    }
    EXPECT_EQ(std::strlen(out.data()), length) << value;
    entries.push_back(out.data());
  }
  setenv("PATH", saved.c_str(), 1);
  return entries;
}

}  // namespace paths
