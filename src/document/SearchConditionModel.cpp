/*
 * Edits one search slot through a dialog that works on a copy of its values. EditSearchCondition
 * builds the model from the slot and shows it; on OK it collects the form's QSO and calls Apply,
 * which stores the copy, runs the search and tells the views, in that order. On any other answer
 * the copy is dropped and nothing is stored.
 */
#include "document/SearchConditionModel.h"

#include "document/KorvaneDoc.h"
#include "util/OrvPath.h"

CSearchConditionModel::CSearchConditionModel(CKorvaneDoc& document, int index)
    : m_doc(document), m_index(index) {
    const CSearchCondition& search = document.Search(index);
    caption = search.caption;
    sql = search.sql;
    capture = search.capture;
    autoSearch = search.autoSearch;
    sound = search.sound;
    const CKorvaneDoc::CFontSetting& font = document.Fonts()[CKorvaneDoc::fontSearchSql];
    if (font.name.empty()) {
        sqlFontFace = kDefaultSqlFontFace;
        sqlFontSize = kDefaultSqlFontSize;
    } else {
        sqlFontFace = font.name;
        // A face without a usable size (a settings file edited by hand) still gets a font the
        // SQL can be read in.
        sqlFontSize = font.size > 0 ? font.size : kDefaultSqlFontSize;
    }
}

FileDialogRequest CSearchConditionModel::SoundRequest() const {
    FileDialogRequest request;
    if (!sound.empty()) {
        request.initialPath = sound;
    } else {
        std::string folder =
            m_doc.ProgramFolder().empty() ? OrvGetCurrentDir() : m_doc.ProgramFolder();
        OrvStripBackslash(folder);
        request.initialPath = folder + (OrvIsRoot(folder) ? "" : "/") + "*.wav";
    }
    request.filters = {"wavﾌｧｲﾙ *.wav (*.wav)", "すべてのﾌｧｲﾙ *.* (*)"};
    return request;
}

void CSearchConditionModel::TakeSound(std::string path) {
    sound = std::move(path);
    // Plays the member, because path has been moved from.
    UiServices().PlaySound(sound);
}

void CSearchConditionModel::Apply(const CQsoRecord& formQso) {
    m_doc.SetSearch(m_index, caption, sql, capture, autoSearch, sound);
    m_doc.RunSearch(m_index, formQso);
    m_doc.UpdateAllViews(nullptr, HintSearchResults, 0);
}

int EditSearchCondition(CKorvaneDoc& document, int index,
                        const std::function<void(CQsoRecord& record)>& storeForm) {
    // Checked before the model is built, since its constructor uses the index unchecked.
    if (index < 0 || index >= CKorvaneDoc::kSearches) return IDCANCEL;
    CSearchConditionModel model(document, index);
    if (UiServices().ShowDialog(model) != IDOK) return IDCANCEL;
    CQsoRecord formQso;
    // An empty storeForm is allowed; Apply then gets the record as constructed.
    if (storeForm) storeForm(formQso);
    model.Apply(formQso);
    return IDOK;
}
