#pragma once

#include "site/PortalDataHolder.h"
#include "ui/OptionListSheet.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// A pick list of service-desk portals: one row per portal (its key, its name below, its
// logo), the chosen one marked, and a search field that filters on every keystroke by name
// or key. Each choice is reported through selection; closing the list is the opener's.
class ServiceDeskPopUp : public OptionListSheet {
    Q_OBJECT
public:
    using Selection = std::function<void(const std::optional<PortalDataHolder> &portal)>;

    explicit ServiceDeskPopUp(QObject *parent = nullptr);

    // Given by the opener before the view loads.
    QList<PortalDataHolder> arrayPortals;
    std::optional<PortalDataHolder> checkedValues;
    Selection selection;

    QList<PortalDataHolder> searchResultContentPortals;

    void filter(const QString &text);
    void clearSearch();
    // The address a portal's logo is loaded from: on the signed-in site, whatever host the
    // logo address names.
    static QString logoAddress(const QString &siteAddress, const QString &logoUrl);

    int numberOfRows(platform::TableView *table, int section) override;
    QWidget *cellForRow(platform::TableView *table, const platform::IndexPath &indexPath) override;

protected:
    void typed(const QString &text) override { filter(text); }
    bool choosable(const platform::IndexPath &indexPath) const override;
    bool isChosen(const platform::IndexPath &indexPath) const override;
    void choose(const platform::IndexPath &indexPath) override;

private:
    const QList<PortalDataHolder> &shown() const { return searchActive ? searchResultContentPortals : arrayPortals; }
};
