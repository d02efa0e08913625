/*
 * Moves the chosen applications to the Trash in one call, then each leftover in its own call, and
 * gathers one outcome per path into an UninstallReport. A leftover goes only when every
 * application owning it was moved. It is also rechecked with ResidueSafety just before its own
 * move.
 */
#include "uninstall_mover.h"

#include <QDir>

UninstallMover::UninstallMover(const ResidueSafety &safety, MoveToTrash moveToTrash)
    : m_safety(safety), m_moveToTrash(std::move(moveToTrash))
{
}

// One outcome per requested path, in request order. A path with no matching answer stays with a
// reason, and when a path occurs twice both copies take the first answer for it.
QList<TrashOutcome> UninstallMover::outcomesFor(const QStringList &paths, const QList<TrashOutcome> &answers)
{
    QList<TrashOutcome> outcomes;
    for (const QString &path : paths) {
        const auto it = std::find_if(answers.cbegin(), answers.cend(),
                                     [&](const TrashOutcome &answer) { return answer.path == path; });
        outcomes.append(it != answers.cend() ? *it
                                             : TrashOutcome::stayed(path, QStringLiteral("no answer from the Trash")));
    }
    return outcomes;
}

// Having no owners holds a leftover back, and so does any owner that was not moved; the first such
// owner is named.
std::optional<QString> UninstallMover::heldBack(const UninstallResidue &residue, const QSet<QString> &removedAppIDs)
{
    if (residue.owners.isEmpty())
        return QStringLiteral("belongs to no application being removed");
    for (const QString &owner : residue.owners) {
        if (!removedAppIDs.contains(owner))
            return QStringLiteral("its application was not moved: ") + owner;
    }
    return std::nullopt;
}

UninstallReport UninstallMover::run(const QList<AppItem> &apps, const QList<UninstallResidue> &residues) const
{
    QStringList appPaths;
    for (const AppItem &app : apps)
        appPaths.append(app.path);
    QStringList movable;
    for (const QString &path : appPaths) {
        // Relative paths, unclean paths and the root never reach the Trash call.
        if (QDir::isAbsolutePath(path) && QDir::cleanPath(path) == path && path != QLatin1String("/"))
            movable.append(path);
    }
    // The Trash call is skipped when nothing is movable; for applications its second argument is
    // empty, while leftovers pass the Library path.
    const QList<TrashOutcome> answers = movable.isEmpty() ? QList<TrashOutcome>() : m_moveToTrash(movable, QString());
    // All of appPaths, not just the movable ones, keeps appResults aligned index for index with
    // apps, which the loop below relies on.
    QList<TrashOutcome> appResults = outcomesFor(appPaths, answers);
    for (TrashOutcome &result : appResults) {
        // Any answer for a path that was never sent is replaced by the refusal reason.
        if (!movable.contains(result.path))
            result = TrashOutcome::stayed(result.path, QStringLiteral("not a standardized absolute path"));
    }

    QSet<QString> removed;
    for (qsizetype i = 0; i < apps.size(); ++i) {
        if (appResults.at(i).moved)
            removed.insert(apps.at(i).stableID());
    }

    QList<TrashOutcome> residueResults;
    for (const UninstallResidue &residue : residues) {
        if (const std::optional<QString> reason = heldBack(residue, removed)) {
            residueResults.append(TrashOutcome::stayed(residue.path, *reason));
            continue;
        }
        // The disk may have changed since the scan: a link swapped in, a
        // folder moved. Checked per path, right before that path moves.
        if (const std::optional<QString> reason = m_safety.refusal(residue.path)) {
            residueResults.append(TrashOutcome::stayed(residue.path, *reason));
            continue;
        }
        // outcomesFor() returns exactly one outcome for the single path, so constFirst() always
        // has an element.
        residueResults.append(outcomesFor({residue.path}, m_moveToTrash({residue.path}, m_safety.libraryPath())).constFirst());
    }
    return UninstallReport(apps, appResults, residues, residueResults);
}
