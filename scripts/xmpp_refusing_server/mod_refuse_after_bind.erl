%% Walk only: accepts the login, then ends every session with policy-violation half a second
%% after it opened (the resource is bound), like a throttling server.
-module(mod_refuse_after_bind).
-behaviour(gen_mod).
-export([start/2, stop/1, reload/3, depends/2, mod_options/1, mod_doc/0,
         c2s_session_opened/1, c2s_handle_info/2]).
-include("xmpp.hrl").
-include("logger.hrl").

start(Host, _Opts) ->
    ejabberd_hooks:add(c2s_session_opened, Host, ?MODULE, c2s_session_opened, 50),
    ejabberd_hooks:add(c2s_handle_info, Host, ?MODULE, c2s_handle_info, 50),
    ok.
stop(Host) ->
    ejabberd_hooks:delete(c2s_session_opened, Host, ?MODULE, c2s_session_opened, 50),
    ejabberd_hooks:delete(c2s_handle_info, Host, ?MODULE, c2s_handle_info, 50),
    ok.
reload(_, _, _) -> ok.
depends(_, _) -> [].
mod_options(_) -> [].
mod_doc() -> #{}.

c2s_session_opened(#{jid := JID} = State) ->
    ?INFO_MSG("LOGIN ~.3f ~ts", [erlang:system_time(millisecond) / 1000, jid:encode(JID)]),
    erlang:send_after(500, self(), refuse_after_bind),
    State.

c2s_handle_info(State, refuse_after_bind) ->
    ?INFO_MSG("REFUSE ~.3f", [erlang:system_time(millisecond) / 1000]),
    {stop, ejabberd_c2s:send(State, xmpp:serr_policy_violation(<<"too many logins">>, <<"en">>))};
c2s_handle_info(State, _) ->
    State.
