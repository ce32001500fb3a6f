#pragma once

#include <QObject>
#include <QTest>

#include <memory>
#include <string>

std::unique_ptr<QObject> CreateRichEditTest();
std::unique_ptr<QObject> CreateClipboardViewerTest();
std::unique_ptr<QObject> CreateHelpViewerTest();
std::unique_ptr<QObject> CreateTerminationSignalsTest();
std::unique_ptr<QObject> CreateX11ClipboardTest();

namespace QTest {
// Byte strings show in failure messages with their non-printable bytes escaped.
template <> inline char* toString(const std::string& bytes) {
    return toPrettyCString(bytes.data(), static_cast<qsizetype>(bytes.size()));
}
} // namespace QTest
