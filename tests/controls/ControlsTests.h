#pragma once

#include <QObject>
#include <QTest>

#include <memory>
#include <string>

std::unique_ptr<QObject> CreateBibleComboBoxTest();
std::unique_ptr<QObject> CreateLargeListBoxTest();
std::unique_ptr<QObject> CreateSystemLowerCaseTest();
std::unique_ptr<QObject> CreateSuggestionListTest();

namespace QTest {
// Byte strings show in failure messages with their non-printable bytes escaped.
template <> inline char* toString(const std::string& bytes) {
    return toPrettyCString(bytes.data(), static_cast<qsizetype>(bytes.size()));
}
} // namespace QTest
