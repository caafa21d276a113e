#pragma once
// The retrain dialog's fields: bus (2 digits, unchanged), device (2 digits,
// masked with 0x1F when left) and function (1 digit, masked with 7).

#include <string>

namespace exer::pages {

inline constexpr int kRetrainBusLimit = 2, kRetrainDeviceLimit = 2, kRetrainFunctionLimit = 1;
std::string RetrainDeviceText(const std::string& text);
std::string RetrainFunctionText(const std::string& text);

} // namespace exer::pages
