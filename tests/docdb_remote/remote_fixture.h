#pragma once

#include "docdb/database.h"
#include "docdb/remote/remote_client.h"
#include "support/error_code.h"
#include "support/remote_server.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

