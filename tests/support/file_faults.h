// Failing file calls for the unit tests: the Nth platform file call after Arm fails with a chosen DOS
// error, once or from then on, without doing anything (a failed close still gives its handle back, as
// the systems do). Every other call goes to the Linux file calls. Each call made since Arm is named
// by what it does and, for a call on a path, the path's last part: "delete(TEMP.lst)".
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace faults {

// call counts from 1; 0 fails nothing.
void Arm(int call = 0, uint16_t error = 0, bool fromThenOn = false);
// Every call of one kind ("create new") fails with error, however often it is made.
void ArmEvery(const std::string& kind, uint16_t error);
// The calls made since Arm, and those of them that failed.
const std::vector<std::string>& Made();
const std::vector<std::string>& Failed();

}  // namespace faults
