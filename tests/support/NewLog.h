#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "document/KorvaneDoc.h"
#include "support/ScriptedUi.h"

// Makes a new log as the operator does at the welcome dialog: the call sign typed, the offered
// data source kept (or dataSource typed over it, when given), and "テーブル %s を作成しますか？"
// answered Yes. programFolder is the document's program folder and must be the working directory
// too (CWorkingDir), as at start-up. Answers whether the log was made. The script's own dialog
// handler is put back afterwards and the questions asked on the way are forgotten, so that a test
// sees only its own; a test that checks them word for word has them handed to asked.
bool MakeNewLog(CKorvaneDoc& doc, CScriptedUi& ui, const std::string& programFolder,
                std::string_view call = "JA1ABC", std::string_view dataSource = {},
                std::vector<CScriptedUi::Asked>* asked = nullptr);
