/*
 * Builds the text of a FileOperationError in a given language. The English text is built once at
 * construction for what(), and localizedDescription picks this text or a plain exception's own.
 */
#include "VexoTreskCore/Engine/FileOperationError.h"

#include "VexoKit/Localization/VexoLanguagePreference.h"
#include "VexoKit/Localization/VexoText.h"

// The English text is stored so that the noexcept what() can return a pointer that stays valid as
// long as the object.
FileOperationError::FileOperationError(Kind kind, std::string value)
    : kind_(kind), value_(std::move(value)), english_(description(VexoLanguage::en))
{
}

std::string FileOperationError::errorDescription() const { return description(VexoLanguages::current()); }

std::string FileOperationError::description(VexoLanguage language) const
{
    // invalidDestination and operationFailed show their text as carried, in every language. The
    // other kinds wrap the name in a sentence chosen by the language.
    switch (kind_) {
    case Kind::invalidDestination:
    case Kind::operationFailed:
        return value_;
    case Kind::destinationInsideSource:
        return vexoText("Cannot copy or move '" + value_ + "' inside itself.",
                        "'" + value_ + "' kendi içine kopyalanamaz veya taşınamaz.", language);
    case Kind::nameAlreadyExists:
        return vexoText("An item named '" + value_ + "' already exists.",
                        "'" + value_ + "' adında bir öğe zaten var.", language);
    case Kind::invalidName:
        return vexoText("Invalid file name: '" + value_ + "'.", "Geçersiz dosya adı: '" + value_ + "'.", language);
    }
    // Reached only for a Kind value outside the listed cases.
    return value_;
}

std::string localizedDescription(const std::exception& error)
{
    // Only this class's own errors are localized; any other exception keeps its what() text.
    if (const auto* own = dynamic_cast<const FileOperationError*>(&error)) {
        return own->errorDescription();
    }
    return error.what();
}
