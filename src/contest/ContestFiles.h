#pragma once

#include <string>

#include "contest/ContestEntrant.h"
#include "contest/ContestLog.h"

// The files a contest asks for, made from the contest's QSOs and the operator's details. Both
// are texts in UTF-8 here; WriteContestFile puts them on disk in CP932, as JARL takes them.

// The JARL E-LOG 2.0 file: the summary sheet (R2.0 tags, the oath of the definition) and the
// log sheet, one line per QSO with the new multiplier or "-" and the points (0 for a duplicate).
std::string ElogText(const CContestLog& log, const CContestEntrant& entrant);

// Cabrillo 3.0: the header, one "QSO:" line per QSO in UTC, "END-OF-LOG:".
std::string CabrilloText(const CContestLog& log, const CContestEntrant& entrant,
                         const std::string& createdBy);

// The frequency of a QSO as Cabrillo writes it: kHz below 50 MHz, the band above ("432", "1.2G").
std::string CabrilloFrequency(const std::string& freq, const std::string& band);
// The mode of a mode group as Cabrillo writes it: CW, PH, FM, RY or DG.
std::string CabrilloMode(const std::string& modeGroup);

// Writes the text as CP932 beside the file and renames it over it, so that a failed write
// leaves the old file whole. Throws CFileException.
void WriteContestFile(const std::string& path, const std::string& utf8Text);
