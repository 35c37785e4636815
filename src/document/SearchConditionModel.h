#pragma once

#include <functional>
#include <string>

#include "toolkit/docview/UiServices.h"

class CKorvaneDoc;
class CQsoRecord;

// The data of the search condition dialog "検索条件": a copy of one search slot's five values and
// the font of its SQL box, and what its buttons do with them. The window only shows and reads
// the members.
class CSearchConditionModel final : public CDialogModel {
public:
    static constexpr const char kName[] = "SearchCondition";
    // The SQL box's font when the log names none.
    static constexpr const char kDefaultSqlFontFace[] = "FixedSys";
    static constexpr int kDefaultSqlFontSize = 140;

    // Filled from slot index (0 to 4) of the document, with the log's search SQL font.
    CSearchConditionModel(CKorvaneDoc& document, int index);
    const char* Name() const override { return kName; }

    int Index() const { return m_index; }

    // The browse button: the file chooser it shows (starting at the sound file, else at the
    // WAV files of the program folder) and the file chosen there, which becomes the sound and
    // plays at once so that the operator hears it.
    FileDialogRequest SoundRequest() const;
    void TakeSound(std::string path);

    // OK: the slot takes the values (an empty SQL text leaves it undefined, with the values
    // given); then it runs with the form's QSO when it is defined and searches by itself, and
    // the views hear of the results.
    void Apply(const CQsoRecord& formQso);

    std::string caption;
    std::string sql;
    int capture = 1;
    int autoSearch = 1;
    std::string sound;
    std::string sqlFontFace;
    int sqlFontSize = kDefaultSqlFontSize;  // tenths of a point

private:
    CKorvaneDoc& m_doc;
    int m_index;
};

// The search condition dialog for slot index, as the entry form opens it: on OK the slot takes
// the dialog's values and runs with the QSO the form holds then (storeForm writes it into the
// record it is given). Answers IDOK or IDCANCEL.
int EditSearchCondition(CKorvaneDoc& document, int index,
                        const std::function<void(CQsoRecord& record)>& storeForm);
