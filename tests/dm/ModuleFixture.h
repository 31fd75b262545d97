#pragma once
// The data module on a database file of its own: a copy of the real schema and reference lists
// with the chain tests' rows (ChainRows.sql), or a database that the test holds.

#include "MainDataModule.h"
#include "SqlProbe.h"
#include "VelmarDatabase.h"

#include <QTest>
#include <memory>

class ModuleFixture
{
public:
    // On a copy of the chain tests' rows.
    ModuleFixture()
        : m_chainRows(std::make_unique<VelmarDatabase>(QString(), QStringLiteral(DM_CHAIN_ROWS))),
          m_params(m_chainRows->params())
    {}

    // On a database that the test holds, such as a copy of the demo collection.
    explicit ModuleFixture(const fb::ConnectionParams& params) : m_params(params) {}

    ~ModuleFixture() { m_module.reset(); }

    ModuleFixture(const ModuleFixture&) = delete;
    ModuleFixture& operator=(const ModuleFixture&) = delete;

    const fb::ConnectionParams& params() const { return m_params; }
    TMainDataModule* module() const { return m_module.get(); }

    // Creates the data module on this database and waits until both chains are open (the
    // stations and the benthos counts wait for their masters' timers). nullptr on a time-out.
    TMainDataModule* openModule()
    {
        TMainDataModule* m = createModule();
        const bool open = QTest::qWaitFor(
            [m] {
                return m->dtsDetails->isActive() && m->dtsTaxonsP2->isActive() && m->dtsBenthos->isActive();
            },
            10000);
        return open ? m : nullptr;
    }

    // Creates the data module on this database; its details are still waiting.
    TMainDataModule* createModule()
    {
        qputenv("VELMAR_DATABASE", m_params.database.toLocal8Bit());
        m_module = std::make_unique<TMainDataModule>();
        return m_module.get();
    }

    // Runs a statement in a connection of its own, committed.
    void execute(const QString& sql, const QVariantList& values = {}) const
    {
        sqlprobe::execute(m_params, sql, values);
    }

    // The first column of the first row that `sql` selects, read in a connection of its own.
    QVariant scalar(const QString& sql, const QVariantList& values = {}) const
    {
        return sqlprobe::value(m_params, sql, values);
    }

private:
    std::unique_ptr<VelmarDatabase> m_chainRows;
    fb::ConnectionParams m_params;
    std::unique_ptr<TMainDataModule> m_module;
};
