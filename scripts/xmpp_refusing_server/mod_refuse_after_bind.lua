-- Walk only: accepts the login, then ends every session with policy-violation shortly after
-- the resource is bound (after stream management is enabled), like a throttling server.
local now = require "util.time".now;
module:hook("resource-bind", function(event)
	local session = event.session;
	module:log("info", "LOGIN %.3f %s", now(), session.full_jid or "?");
	module:add_timer(0.5, function()
		if session.destroyed then return; end
		module:log("info", "REFUSE %.3f %s", now(), session.full_jid or "?");
		session:close({ condition = "policy-violation", text = "too many logins" });
	end);
end);
