namespace norvale {}
