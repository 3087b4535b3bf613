// The export files (书籍.txt, 期刊.txt, 销售额.txt), each written as a whole.
#pragma once

#include <string>

#include "files.h"

// Replaces the file with text, as platform::replaceFile saves (files.h says
// what a save keeps and when it fails). False when it could not, which is
// reported on the error stream with the system's reason. A wait for a
// FIFO's reader is said there too.
bool saveExport(const char* fileName, const std::string& text);

// Says on the error stream where a save put the new text in place but the
// system could not confirm that it outlasts a power cut.
void sayIfUnconfirmed(const char* fileName, const platform::Status& saved);
